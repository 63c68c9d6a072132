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
<context>
    <name>QuarnQT</name>
    <message>
        <source>Lost connection to local service.</source>
        <translation>Veza s lokalnom uslugom je izgubljena.</translation>
    </message>
    <message>
        <source>Couldn't start the application again.</source>
        <translation>Aplikaciju nije moguće ponovno pokrenuti.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>Ova radnja zaključava aplikaciju, pa će za otvaranje biti potrebna vaša lozinka.</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>Sign in</source>
        <translation>Prijava</translation>
    </message>
</context>
<context>
    <name>BackgroundedTrayIcon</name>
    <message>
        <source>Logged in as %1</source>
        <translation>Prijavljeni ste kao %1</translation>
    </message>
    <message>
        <source>Not logged in</source>
        <translation>Niste prijavljeni</translation>
    </message>
    <message>
        <source>Show interface...</source>
        <translation>Prikaži sučelje...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Izlaz</translation>
    </message>
</context>
<context>
    <name>ProgressBarModel</name>
    <message>
        <source>Starting...</source>
        <translation>Pokretanje...</translation>
    </message>
    <message>
        <source>[%1] Item %2 (%3) of %4 (%5)</source>
        <translation>[%1] Stavka %2 (%3) od %4 (%5)</translation>
    </message>
    <message>
        <source>%1 error(s)</source>
        <translation>%1 pogreška(e)</translation>
    </message>
    <message>
        <source>Item %1 (%2)</source>
        <translation>Stavka %1 (%2)</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Otkazivanje...</translation>
    </message>
    <message>
        <source>Working...</source>
        <translation>U tijeku...</translation>
    </message>
    <message>
        <source>Failed (exit code %1)</source>
        <translation>Nije uspjelo (izlazni kod %1)</translation>
    </message>
</context>
</TS>
