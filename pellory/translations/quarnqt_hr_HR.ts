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
<context>
    <name>ProfileManager</name>
    <message>
        <source>Malformed response from the server.</source>
        <translation>Neispravan odgovor poslužitelja.</translation>
    </message>
    <message>
        <source>Username mismatch.</source>
        <translation>Korisničko ime se ne podudara.</translation>
    </message>
    <message>
        <source>Failed to save changes to the server!</source>
        <translation>Spremanje promjena na poslužitelj nije uspjelo!</translation>
    </message>
</context>
<context>
    <name>utilQuarn</name>
    <message>
        <source>Success</source>
        <translation>Uspjeh</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>U tijeku</translation>
    </message>
    <message>
        <source>Running (revived)</source>
        <translation>U tijeku (nastavljeno)</translation>
    </message>
    <message>
        <source>Timed out</source>
        <translation>Isteklo vrijeme</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Upozorenje</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Pogreška</translation>
    </message>
    <message>
        <source>Quota Exceeded</source>
        <translation>Kvota prekoračena</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Propušteno</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Otkazano</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Preskočeno</translation>
    </message>
    <message>
        <source>Abandoned</source>
        <translation>Napušteno</translation>
    </message>
    <message>
        <source>Unknown (%1)</source>
        <translation>Nepoznato (%1)</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Sigurnosna kopija</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Vraćanje</translation>
    </message>
    <message>
        <source>Cleanup</source>
        <translation>Čišćenje</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Otključavanje</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Brisanje</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Mjerenje</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Ažuriranje</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Uvoz</translation>
    </message>
    <message>
        <source>Reindex</source>
        <translation>Ponovno indeksiranje</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Provjera</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Zauvijek zadrži sve sigurnosne kopije</translation>
    </message>
    <message>
        <source>New Storage Vault (%1)</source>
        <translation>Novi Storage Vault (%1)</translation>
    </message>
</context>
</TS>
