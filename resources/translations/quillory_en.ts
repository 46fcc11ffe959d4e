<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Localizable</name>
    <message numerus="yes">
        <source>%d hours</source>
        <translation>
            <numerusform>%d hour</numerusform>
            <numerusform>%d hours</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%d minutes</source>
        <translation>
            <numerusform>%d minute</numerusform>
            <numerusform>%d minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%d seconds</source>
        <translation>
            <numerusform>%d second</numerusform>
            <numerusform>%d seconds</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%dhrs</source>
        <translation>
            <numerusform>%dhr</numerusform>
            <numerusform>%dhrs</numerusform>
        </translation>
    </message>
    <message>
        <source>Open System Preferences</source>
        <translation>Allow Access…</translation>
    </message>
    <message>
        <source>Go to System Preferences &gt; Security &amp; Privacy &gt; Privacy &gt; Reminders to give Quillory access to Reminders.</source>
        <translation>Choose “Allow Access…” to give Quillory access to Reminders.</translation>
    </message>
    <message>
        <source>FEEDBACK_USER_LIKED_TEXT</source>
        <translation>We are glad you like Quillory!
Tell your friends, or leave a rating.</translation>
    </message>
</context>
</TS>
