<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The task messages that the front ends share with the command line: written in English in the engine (tasks/TaskMessages.cpp), shown in Chinese by the window. Kept by hand: every source is the engine's text as it stands, "%s" and "%d" included. -->
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>TaskMessages</name>
    <message>
        <source>cancelled</source>
        <translation>已取消</translation>
    </message>
    <message>
        <source>the file cannot be opened (damaged, or not a PDF)</source>
        <translation>文件无法打开（已损坏，或不是PDF文件）</translation>
    </message>
    <message>
        <source>cannot read %s: permission denied</source>
        <translation>无法读取 %s：没有访问权限</translation>
    </message>
    <message>
        <source>no password given</source>
        <translation>未输入密码</translation>
    </message>
    <message>
        <source>its copy protection needs the owner password</source>
        <translation>文档设置了复制保护，需要所有者密码</translation>
    </message>
    <message>
        <source>file not found: %s</source>
        <translation>文件不存在：%s</translation>
    </message>
    <message>
        <source>the conversion service did not accept the job</source>
        <translation>转换服务未接受该任务</translation>
    </message>
    <message>
        <source>not enough disk space for the output in %s</source>
        <translation>%s 所在磁盘空间不足，无法保存转换结果</translation>
    </message>
    <message>
        <source>cannot write into the output folder %s: permission denied</source>
        <translation>无法写入输出文件夹 %s：没有访问权限</translation>
    </message>
    <message>
        <source>the output name is too long for the file system: %s</source>
        <translation>输出文件名过长，文件系统无法保存：%s</translation>
    </message>
    <message>
        <source>the PDF holds no images</source>
        <translation>该PDF文档中没有图片</translation>
    </message>
    <message>
        <source>the output exists and no numbered name (1) to (1000) was free</source>
        <translation>输出文件已存在，且编号 (1) 至 (1000) 的文件名均已被占用</translation>
    </message>
    <message>
        <source>the conversion service stopped answering</source>
        <translation>转换服务已停止响应</translation>
    </message>
    <message>
        <source>the conversion service stopped before the job was finished</source>
        <translation>转换服务在任务完成前停止了</translation>
    </message>
    <message>
        <source>the file is damaged and could not be repaired</source>
        <translation>文件已损坏，无法修复</translation>
    </message>
    <message>
        <source>the images could not be put into a PDF</source>
        <translation>图片无法合并为PDF</translation>
    </message>
    <message>
        <source>cannot read the image %s</source>
        <translation>无法读取图片 %s</translation>
    </message>
    <message>
        <source>the image name %s holds &quot;|&quot;, which the conversion service cannot take</source>
        <translation>图片名 %s 中含有“|”，转换服务无法处理</translation>
    </message>
    <message>
        <source>the page range was rejected</source>
        <translation>转换页数范围无效</translation>
    </message>
    <message>
        <source>the converter reported success but wrote no output</source>
        <translation>转换报告成功，但没有生成结果文件</translation>
    </message>
    <message>
        <source>conversion failed with error code %d</source>
        <translation>转换失败，错误代码 %d</translation>
    </message>
    <message>
        <source>the server answered with the unknown code %d</source>
        <translation>转换服务返回了未知代码 %d</translation>
    </message>
    <message>
        <source>the page count could not be read</source>
        <translation>无法读取页数</translation>
    </message>
    <message>
        <source>port %d belongs to another user's program: no request is sent to it</source>
        <translation>端口 %d 属于其他用户的程序，不会向其发送请求</translation>
    </message>
    <message>
        <source>waiting for another conversion</source>
        <translation>正在等待其他转换完成</translation>
    </message>
</context>
</TS>
