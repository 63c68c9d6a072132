<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hr_HR" sourcelanguage="en_US">
<context>
    <name>CommandWorker</name>
    <message>
        <source>Failed to launch helper binary: %1 (%2)</source>
        <translation>Pokretanje pomoćnog programa nije uspjelo: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>ErrorDialog</name>
    <message>
        <source>Error</source>
        <translation>Pogreška</translation>
    </message>
</context>
<context>
    <name>QuarnQT</name>
    <message>
        <source>Couldn't find application component!</source>
        <translation>Komponenta aplikacije nije pronađena!</translation>
    </message>
</context>
<context>
    <name>utilFormat</name>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>TB</source>
        <translation>TB</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Nedjelja</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Ponedjeljak</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Utorak</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Srijeda</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Četvrtak</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Petak</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Subota</translation>
    </message>
    <message>
        <source>%1st</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>%1nd</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>%1rd</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>%1th</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <translation>%1 u %2</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Jučer</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>%1 in %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Today at %1</source>
        <translation>Danas u %1</translation>
    </message>
    <message>
        <source>Yesterday at %1</source>
        <translation>Jučer u %1</translation>
    </message>
</context>
</TS>
