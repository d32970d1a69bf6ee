<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Texts of the XML resources (menus, header items), of the message boxes and of the windows' code (list rows, dialogs). Kept by hand: lupdate does not see these texts, so never run it over this file. -->
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>mclv_quick_header</name>
    <message>
        <source>转换页数范围</source>
        <translation>Page range</translation>
    </message>
    <message>
        <source>转换格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>操作</source>
        <translation>Actions</translation>
    </message>
</context>
<context>
    <name>XML_MENU_SETTING</name>
    <message>
        <source>设置桌面快捷方式</source>
        <translation>Create desktop shortcut</translation>
    </message>
    <message>
        <source>检测更新</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>关于我们</source>
        <translation>About us</translation>
    </message>
</context>
<context>
    <name>XML_MENU_PATH</name>
    <message>
        <source>和PDF相同路径</source>
        <translation>Same folder as the PDF</translation>
    </message>
    <message>
        <source>和图片相同路径</source>
        <translation>Same folder as the images</translation>
    </message>
    <message>
        <source>自定义路径</source>
        <translation>Choose a folder...</translation>
    </message>
</context>
<context>
    <name>SYS_XML_MSGBOX</name>
    <message>
        <source>正在启动转换服务，请稍后再试</source>
        <translation>The conversion service is starting. Please try again in a moment.</translation>
    </message>
    <message>
        <source>转换引擎未启动</source>
        <translation>The conversion engine has not started.</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>There is not enough disk space.</translation>
    </message>
    <message>
        <source>创建桌面快捷方式，下次从桌面直接双击打开LumraTexavo</source>
        <translation>Create a desktop shortcut, so that LumraTexavo opens with a double click next time.</translation>
    </message>
    <message>
        <source>创建桌面快捷方式</source>
        <translation>Create desktop shortcut</translation>
    </message>
    <message>
        <source>返回将清空全部记录，您确定要返回吗？</source>
        <translation>Going back clears all records. Go back anyway?</translation>
    </message>
    <message>
        <source>您确定要清空全部记录？</source>
        <translation>Clear all records?</translation>
    </message>
    <message>
        <source>当前有转换任务进行中，关闭程序将会终止转换任务，请确认</source>
        <translation>Conversions are running. Closing the program stops them. Close anyway?</translation>
    </message>
    <message>
        <source>目标文件不存在，请重新转换后再试</source>
        <translation>The result file does not exist. Please convert again and retry.</translation>
    </message>
    <message>
        <source>组件缺失，请重新下载最新版本！</source>
        <translation>Components are missing. Please download the latest version again.</translation>
    </message>
    <message>
        <source>已在执行检查更新任务，请稍后再试</source>
        <translation>An update check is already running. Please try again in a moment.</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>当前已经是最新版本，无需再更新</source>
        <translation>You already have the latest version.</translation>
    </message>
    <message>
        <source>网络异常，请稍后重试</source>
        <translation>The network is not available. Please try again later.</translation>
    </message>
    <message>
        <source>确定要退出 “LumraTexavo” 升级程序？</source>
        <translation>Quit the LumraTexavo update?</translation>
    </message>
    <message>
        <source>当前有转换任务进行中，继续安装将会终止任务并退出程序</source>
        <translation>Conversions are running. Installing now stops them and quits the program.</translation>
    </message>
    <message>
        <source>继续安装</source>
        <translation>Install now</translation>
    </message>
    <message>
        <source>文件校验失败，请重新加载</source>
        <translation>The downloaded file failed its check. Please download it again.</translation>
    </message>
    <message>
        <source>下载失败，请稍后重试</source>
        <translation>The download failed. Please try again later.</translation>
    </message>
</context>
<context>
    <name>CConvertMcAdapter</name>
    <message>
        <source>页</source>
        <translation> pages</translation>
    </message>
    <message>
        <source>正在读取页数</source>
        <translation>Reading pages</translation>
    </message>
    <message>
        <source>无法读取页数</source>
        <translation>Pages unknown</translation>
    </message>
    <message>
        <source>处理失败</source>
        <translation>Cannot be read</translation>
    </message>
    <message>
        <source>不支持的格式</source>
        <translation>Unsupported format</translation>
    </message>
    <message>
        <source>提取成功</source>
        <translation>Extracted</translation>
    </message>
    <message>
        <source>转换成功</source>
        <translation>Converted</translation>
    </message>
    <message>
        <source>文档无图片</source>
        <translation>No images</translation>
    </message>
    <message>
        <source>提取失败</source>
        <translation>Extraction failed</translation>
    </message>
    <message>
        <source>转换失败</source>
        <translation>Conversion failed</translation>
    </message>
    <message>
        <source>等待其他转换</source>
        <translation>Waiting its turn</translation>
    </message>
</context>
<context>
    <name>CMainDlg</name>
    <message>
        <source>点击添加图片 或 拖拽到此区域</source>
        <translation>Click to add images, or drag them here</translation>
    </message>
    <message>
        <source>点击添加PDF文件 或 拖拽到此区域</source>
        <translation>Click to add PDF files, or drag them here</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>继续安装</source>
        <translation>Install now</translation>
    </message>
    <message>
        <source>所有文件</source>
        <translation>All files</translation>
    </message>
    <message>
        <source>%1
文件不存在，请检查后再试</source>
        <translation>%1
The file does not exist. Please check it and retry.</translation>
    </message>
</context>
<context>
    <name>CPasswordDlg</name>
    <message>
        <source>该文档有设置内容保护，请输入文档权限密码</source>
        <translation>This document's content is protected. Enter its permissions password.</translation>
    </message>
    <message>
        <source>该文档设置了密码，请输入密码</source>
        <translation>This document has a password. Enter the password.</translation>
    </message>
</context>
<context>
    <name>CUpdateDlg</name>
    <message>
        <source>正在下载新版本...</source>
        <translation>Downloading the new version...</translation>
    </message>
    <message>
        <source>下载成功，请点击 “立即安装”</source>
        <translation>Download complete. Click “Install now”.</translation>
    </message>
    <message>
        <source>网络连接失败，请重新加载</source>
        <translation>The connection failed. Please try again.</translation>
    </message>
    <message>
        <source>文件校验失败，请重新加载</source>
        <translation>The downloaded file failed its check. Please try again.</translation>
    </message>
    <message>
        <source>下载失败，请稍后重试</source>
        <translation>The download failed. Please try again later.</translation>
    </message>
</context>
</TS>
