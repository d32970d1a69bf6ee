<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- Texts of the layouts (.ui) and of the code; lupdate may maintain this file. -->
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>XML_MAINWND</name>
    <message>
        <source>LumraTexavo</source>
        <translation>LumraTexavo</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Texavo</source>
        <translation>PDF to Word</translation>
    </message>
    <message>
        <source>PDF转Excel</source>
        <translation>PDF to Excel</translation>
    </message>
    <message>
        <source>PDF转PPT</source>
        <translation>PDF to PowerPoint</translation>
    </message>
    <message>
        <source>PDF转图片</source>
        <translation>PDF to Images</translation>
    </message>
    <message>
        <source>图片转PDF</source>
        <translation>Images to PDF</translation>
    </message>
    <message>
        <source>提取图片</source>
        <translation>Extract Images</translation>
    </message>
    <message>
        <source>点击添加PDF文件 或 拖拽到此区域</source>
        <translation>Click to add PDF files or drag them here</translation>
    </message>
    <message>
        <source>添加文件</source>
        <translation>Add files</translation>
    </message>
    <message>
        <source>清除列表</source>
        <translation>Clear list</translation>
    </message>
    <message>
        <source>文件名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>保存格式：</source>
        <translation>Save as:</translation>
    </message>
    <message>
        <source>保存路径：</source>
        <translation>Save to:</translation>
    </message>
    <message>
        <source>和PDF相同路径</source>
        <translation>Same folder as the PDF</translation>
    </message>
    <message>
        <source>开 始</source>
        <translation>Start</translation>
    </message>
</context>
<context>
    <name>XML_CONVERT_ITEM</name>
    <message>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>打开所在文件夹</source>
        <translation>Show in folder</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>XML_PASSWORD</name>
    <message>
        <source>输入密码</source>
        <translation>Enter password</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>密码错误</source>
        <translation>Wrong password</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>XML_SETPAGE</name>
    <message>
        <source>设置转换页数</source>
        <translation>Pages to convert</translation>
    </message>
    <message>
        <source>页数范围：</source>
        <translation>Pages:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>XML_UPDATE</name>
    <message>
        <source>检查更新</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>当前有更高的版本，是否进行升级</source>
        <translation>A newer version is available. Update now?</translation>
    </message>
    <message>
        <source>立即升级</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>正在下载新版本...</source>
        <translation>Downloading the new version...</translation>
    </message>
    <message>
        <source>立即安装</source>
        <translation>Install now</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
</context>
</TS>
