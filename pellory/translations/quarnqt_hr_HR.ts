<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hr_HR" sourcelanguage="en_US">
<context>
    <name>IconButton</name>
    <message>
        <source>Add</source>
        <translation>Dodaj</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Ukloni</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Uredi</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Osvježi</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Natrag</translation>
    </message>
</context>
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
    <message>
        <source>The local service did not answer in time.</source>
        <translation>Lokalna usluga nije odgovorila na vrijeme.</translation>
    </message>
    <message>
        <source>No answer came within %1 seconds.</source>
        <translation>Nije stigao odgovor unutar %1 sekundi.</translation>
    </message>
</context>
<context>
    <name>utilFormat</name>
    <message>
        <source>%1/s</source>
        <translation>%1/s</translation>
    </message>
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
    <message>
        <source>Storage Vault "%1"</source>
        <translation>Spremište "%1"</translation>
    </message>
    <message>
        <source>Protected Item "%1"</source>
        <translation>Zaštićena stavka "%1"</translation>
    </message>
    <message>
        <source>Account settings</source>
        <translation>Postavke računa</translation>
    </message>
    <message>
        <source>The server's current profile could not be fetched, so your changes were not sent.</source>
        <translation>Trenutni profil s poslužitelja nije moguće dohvatiti pa vaše promjene nisu poslane.</translation>
    </message>
    <message>
        <source>The profile was changed elsewhere twice while your changes were being sent.</source>
        <translation>Profil je dvaput promijenjen na drugom mjestu dok su se vaše promjene slale.</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer; your rename was not saved.</source>
        <translation>Na drugom računalu izbrisano je: %1; vaša promjena naziva nije spremljena.</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer; your changes to it were not saved.</source>
        <translation>Na drugom računalu izbrisano je: %1; vaše promjene nisu spremljene.</translation>
    </message>
    <message>
        <source>%1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Na drugom računalu promijenjeno je: %1; ta je promjena zadržana, a vaša nije spremljena.</translation>
    </message>
    <message>
        <source>Your account settings were changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Postavke vašeg računa promijenjene su na drugom računalu; ta je promjena zadržana, a vaša nije spremljena.</translation>
    </message>
    <message>
        <source>Storage Vault "%1" was deleted on another computer; your schedule for it was not saved.</source>
        <translation>Spremište "%1" izbrisano je na drugom računalu; vaš raspored za njega nije spremljen.</translation>
    </message>
    <message>
        <source>Your account settings</source>
        <translation>Postavke vašeg računa</translation>
    </message>
    <message>
        <source>The schedule of "%1" was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Raspored "%1" promijenjen je na drugom računalu; ta je promjena zadržana, a vaša nije spremljena.</translation>
    </message>
    <message>
        <source>A retention range of %1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Raspon zadržavanja za %1 promijenjen je na drugom računalu; ta je promjena zadržana, a vaša nije spremljena.</translation>
    </message>
    <message>
        <source>An e-mail address in your account settings was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Adresa e-pošte u postavkama vašeg računa promijenjena je na drugom računalu; ta je promjena zadržana, a vaša nije spremljena.</translation>
    </message>
    <message>
        <source>A command run before or after backups of %1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Naredba koja se izvodi prije ili nakon sigurnosnih kopija za %1 promijenjena je na drugom računalu; ta je promjena zadržana, a vaša nije spremljena.</translation>
    </message>
    <message>
        <source>A time of the schedule "%1" that you removed was changed on another computer; it was kept as changed there.</source>
        <translation>Vrijeme rasporeda "%1" koje ste uklonili promijenjeno je na drugom računalu; zadržano je onako kako je tamo promijenjeno.</translation>
    </message>
    <message>
        <source>An entry of %1 that you removed was changed on another computer; it was kept as changed there.</source>
        <translation>Unos od %1 koji ste uklonili promijenjen je na drugom računalu; zadržan je onako kako je tamo promijenjen.</translation>
    </message>
    <message>
        <source>An entry you removed from your account settings was changed on another computer; it was kept as changed there.</source>
        <translation>Unos koji ste uklonili iz postavki računa promijenjen je na drugom računalu; zadržan je onako kako je tamo promijenjen.</translation>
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
        <translation>Novo spremište (%1)</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Svaki sat</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Dnevno</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Tjedno</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Mjesečno</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Samo jednom</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Periodično</translation>
    </message>
    <message>
        <source>%1 minute(s) past the hour</source>
        <translation>%1 minuta nakon punog sata</translation>
    </message>
    <message>
        <source>Every %1 at %2:%3</source>
        <translation>Svaki %1 u %2:%3</translation>
    </message>
    <message>
        <source>Every month, on the %1 at %2:%3</source>
        <translation>Svaki mjesec, %1 u %2:%3</translation>
    </message>
    <message>
        <source>Every %1</source>
        <translation>Svakih %1</translation>
    </message>
    <message>
        <source>offset by %1</source>
        <translation>pomaknuto za %1</translation>
    </message>
    <message>
        <source>New Schedule (%1)</source>
        <translation>Novi raspored (%1)</translation>
    </message>
    <message>
        <source>New Protected Item (%1)</source>
        <translation>Nova zaštićena stavka (%1)</translation>
    </message>
    <message>
        <source>The file name %1 holds a line break and cannot be selected; restore its folder instead.</source>
        <translation>Naziv datoteke %1 sadrži prijelom retka i ne može se odabrati; umjesto toga vratite njezinu mapu.</translation>
    </message>
    <message>
        <source>The file name %1 holds a line break and cannot be selected for removal.</source>
        <translation>Naziv datoteke %1 sadrži prijelom retka i ne može se odabrati za uklanjanje.</translation>
    </message>
    <message>
        <source>The password holds a line break and cannot be passed on.</source>
        <translation>Lozinka sadrži prijelom retka i ne može se proslijediti.</translation>
    </message>
    <message>
        <source>%1 backup job(s)</source>
        <translation>%1 sigurnosnih kopija</translation>
    </message>
    <message>
        <source>Backup jobs since %1</source>
        <translation>Sigurnosne kopije od %1</translation>
    </message>
    <message>
        <source>%1 day(s)</source>
        <translation>%1 dan(a)</translation>
    </message>
    <message>
        <source>%1 week(s)</source>
        <translation>%1 tjedan(a)</translation>
    </message>
    <message>
        <source>%1 month(s)</source>
        <translation>%1 mjesec(i)</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(nema)</translation>
    </message>
    <message>
        <source>One backup daily, for the last %1 day(s)</source>
        <translation>Jedna kopija dnevno, za posljednjih %1 dan(a)</translation>
    </message>
    <message>
        <source>One backup monthly on the %2, for the last %1 month(s)</source>
        <translation>Jedna kopija mjesečno %2. dana, za posljednjih %1 mjesec(i)</translation>
    </message>
    <message>
        <source>One backup weekly every %2, for the last %1 week(s)</source>
        <translation>Jedna kopija tjedno svaki %2, za posljednjih %1 tjedan(a)</translation>
    </message>
    <message>
        <source>Keep nothing (WARNING)</source>
        <translation>Ne zadrži ništa (UPOZORENJE)</translation>
    </message>
    <message>
        <source>Keep %1</source>
        <translation>Zadrži: %1</translation>
    </message>
    <message>
        <source>Keep (%1 rules)</source>
        <translation>Zadrži (%1 pravila)</translation>
    </message>
    <message>
        <source>Files and Folders</source>
        <translation>Datoteke i mape</translation>
    </message>
    <message>
        <source>Microsoft Exchange Server</source>
        <translation>Microsoft Exchange Server</translation>
    </message>
    <message>
        <source>Microsoft SQL Server</source>
        <translation>Microsoft SQL Server</translation>
    </message>
    <message>
        <source>MySQL</source>
        <translation>MySQL</translation>
    </message>
    <message>
        <source>MongoDB</source>
        <translation>MongoDB</translation>
    </message>
    <message>
        <source>Program Output</source>
        <translation>Izlaz programa</translation>
    </message>
    <message>
        <source>Windows Server System State</source>
        <translation>Stanje sustava Windows Servera</translation>
    </message>
    <message>
        <source>Windows System Backup</source>
        <translation>Sigurnosna kopija sustava Windows</translation>
    </message>
    <message>
        <source>Application-Aware Writer</source>
        <translation>Pisač svjestan aplikacija</translation>
    </message>
    <message>
        <source>Microsoft Hyper-V</source>
        <translation>Microsoft Hyper-V</translation>
    </message>
    <message>
        <source>Disk Image</source>
        <translation>Slika diska</translation>
    </message>
    <message>
        <source>Not saved yet</source>
        <translation>Još nije spremljeno</translation>
    </message>
    <message>
        <source>Your changes are not on the server yet: they are sent when it answers again.</source>
        <translation>Vaše promjene još nisu na poslužitelju: šalju se kada ponovno odgovori.</translation>
    </message>
</context>
<context>
    <name>CommandEditor</name>
    <message>
        <source>Frame</source>
        <translation>Okvir</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Pokreni</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Naredba</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Prije</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Poslije</translation>
    </message>
</context>
<context>
    <name>PrePostCommandEditorDialog</name>
    <message>
        <source>Command</source>
        <translation>Naredba</translation>
    </message>
    <message>
        <source>Run at:</source>
        <translation>Pokreni:</translation>
    </message>
    <message>
        <source>Before task</source>
        <translation>Prije zadatka</translation>
    </message>
    <message>
        <source>After task</source>
        <translation>Nakon zadatka</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>Naredba:</translation>
    </message>
</context>
<context>
    <name>BackupJobAdvancedOptionsWidget</name>
    <message>
        <source>Form</source>
        <translation>Obrazac</translation>
    </message>
    <message>
        <source>Skip if already running</source>
        <translation>Preskoči ako se već izvodi</translation>
    </message>
    <message>
        <source>Skip this scheduled backup job if another backup job is already running for the same Protected Item and Storage Vault.</source>
        <translation>Preskoči ovu zakazanu sigurnosnu kopiju ako se za istu zaštićenu stavku i isto spremište već izvodi druga.</translation>
    </message>
    <message>
        <source>Cancel if still running after:</source>
        <translation>Otkaži ako se još izvodi nakon:</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Sati</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>Limit Storage Vault speed:</source>
        <translation>Ograniči brzinu spremišta:</translation>
    </message>
    <message>
        <source> MB/s</source>
        <translation> MB/s</translation>
    </message>
    <message>
        <source>Limit backup to use only 1 disk thread</source>
        <translation>Ograniči sigurnosnu kopiju na 1 dretvu diska</translation>
    </message>
    <message>
        <source>Prefer temporary files instead of RAM (slower)</source>
        <translation>Radije privremene datoteke umjesto RAM-a (sporije)</translation>
    </message>
    <message>
        <source>Allow backup of zero files to succeed</source>
        <translation>Dopusti uspjeh sigurnosne kopije bez datoteka</translation>
    </message>
</context>
<context>
    <name>ScheduleEditorDialog</name>
    <message>
        <source>Schedule</source>
        <translation>Raspored</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Svaki sat</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Dnevno</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Tjedno</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Mjesečno</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Samo jednom</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Periodično</translation>
    </message>
    <message>
        <source>Minutes past hour:</source>
        <translation>Minuta nakon punog sata:</translation>
    </message>
    <message>
        <source>Hour:</source>
        <translation>Sat:</translation>
    </message>
    <message>
        <source>Day of week:</source>
        <translation>Dan u tjednu:</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>Ned</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>Pon</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>Uto</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>Sri</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>Čet</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Pet</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Sub</translation>
    </message>
    <message>
        <source>Day of month:</source>
        <translation>Dan u mjesecu:</translation>
    </message>
    <message>
        <source>Date (once only):</source>
        <translation>Datum (samo jednom):</translation>
    </message>
    <message>
        <source>Frequency:</source>
        <translation>Učestalost:</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>Pomak:</translation>
    </message>
    <message>
        <source> minute(s)</source>
        <translation> minuta</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Sljedeće</translation>
    </message>
    <message>
        <source>none</source>
        <translation>nema</translation>
    </message>
</context>
<context>
    <name>BackupRuleEditorDialog</name>
    <message>
        <source>General</source>
        <translation>Općenito</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Vrijeme</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Naredba</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Naziv:</translation>
    </message>
    <message>
        <source>Protected Item:</source>
        <translation>Zaštićena stavka:</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>Spremište:</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Vrsta</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Opis</translation>
    </message>
    <message>
        <source>Also run:</source>
        <translation>Pokreni i:</translation>
    </message>
    <message>
        <source>When PC starts</source>
        <translation>Pri pokretanju računala</translation>
    </message>
    <message>
        <source>When PC starts, if the last job was Missed</source>
        <translation>Pri pokretanju računala, ako je zadnji zadatak propušten</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>nepoznato</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Raspored</translation>
    </message>
</context>
<context>
    <name>RetentionRangeEditor</name>
    <message>
        <source>Retention Range</source>
        <translation>Raspon zadržavanja</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Raspon</translation>
    </message>
    <message>
        <source>Last [...] backups</source>
        <translation>Zadnjih [...] sigurnosnih kopija</translation>
    </message>
    <message>
        <source>All backups in the last [...]</source>
        <translation>Sve sigurnosne kopije u zadnjih [...]</translation>
    </message>
    <message>
        <source>All backups newer than a specific date</source>
        <translation>Sve sigurnosne kopije novije od datuma</translation>
    </message>
    <message>
        <source>One backup each day, for the last [...] days</source>
        <translation>Jedna kopija dnevno, za zadnjih [...] dana</translation>
    </message>
    <message>
        <source>One backup each week, for the last [...] weeks</source>
        <translation>Jedna kopija tjedno, za zadnjih [...] tjedana</translation>
    </message>
    <message>
        <source>One backup each month, for the last [...] months</source>
        <translation>Jedna kopija mjesečno, za zadnjih [...] mjeseci</translation>
    </message>
    <message>
        <source>Backups:</source>
        <translation>Sigurnosne kopije:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Datum:</translation>
    </message>
    <message>
        <source>Days:</source>
        <translation>Dani:</translation>
    </message>
    <message>
        <source>Weeks:</source>
        <translation>Tjedni:</translation>
    </message>
    <message>
        <source>every</source>
        <translation>svaki</translation>
    </message>
    <message>
        <source>Months:</source>
        <translation>Mjeseci:</translation>
    </message>
    <message>
        <source>on day</source>
        <translation>na dan</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>nedjelja</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>ponedjeljak</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>utorak</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>srijeda</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>četvrtak</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>petak</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>subota</translation>
    </message>
    <message>
        <source>Choose at least one day, week or month.</source>
        <translation>Odaberite barem jedan dan, tjedan ili mjesec.</translation>
    </message>
</context>
<context>
    <name>RetentionPolicyEditor</name>
    <message>
        <source>Retention Policy</source>
        <translation>Pravila zadržavanja</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Zadržavanje</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Zadrži sve sigurnosne kopije zauvijek</translation>
    </message>
    <message>
        <source>Only keep...</source>
        <translation>Zadrži samo...</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Raspon</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>The server did not accept this user name and password.</source>
        <translation>Poslužitelj nije prihvatio ovo korisničko ime i lozinku.</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Prijava</translation>
    </message>
    <message>
        <source>Only an administrator of this computer can sign it in to another account.</source>
        <translation>Samo administrator ovog računala može ga prijaviti na drugi račun.</translation>
    </message>
    <message>
        <source>Too many wrong passwords were tried from your account on this computer. Please try again in a few minutes.</source>
        <translation>S vašeg računa na ovom računalu isprobano je previše pogrešnih lozinki. Pokušajte ponovno za nekoliko minuta.</translation>
    </message>
    <message>
        <source>Since the update, each account of this computer chooses automatic unlocking for itself. To unlock automatically again, sign in and turn it on in your account settings.</source>
        <translation>Od ažuriranja svaki račun na ovom računalu sam odabire automatsko otključavanje. Da biste ponovno automatski otključavali, prijavite se i uključite ga u postavkama svojeg računa.</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Korisničko ime</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Lozinka</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Poslužitelj</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Registriraj se</translation>
    </message>
    <message>
        <source>&amp;Sign in</source>
        <translation>&amp;Prijava</translation>
    </message>
    <message>
        <source>&amp;Signing in...</source>
        <translation>&amp;Prijava u tijeku...</translation>
    </message>
    <message>
        <source>Show advanced options</source>
        <translation>Prikaži napredne mogućnosti</translation>
    </message>
    <message>
        <source>Couldn't log in.</source>
        <translation>Prijava nije uspjela.</translation>
    </message>
    <message>
        <source>This computer was signed out. Sign in again to go on backing it up.</source>
        <translation>Ovo je računalo odjavljeno. Ponovno se prijavite kako biste nastavili s njegovim sigurnosnim kopiranjem.</translation>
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
    <message>
        <source>Your changes wait to be sent to the server.</source>
        <translation>Vaše promjene čekaju slanje na poslužitelj.</translation>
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
    <message>
        <source>Cancelled</source>
        <translation>Otkazano</translation>
    </message>
    <message>
        <source>1 error</source>
        <translation>Pogrešaka: 1</translation>
    </message>
    <message>
        <source>%1 errors</source>
        <translation>Pogrešaka: %1</translation>
    </message>
    <message>
        <source>Sent %1, Received %2</source>
        <translation>Poslano %1, primljeno %2</translation>
    </message>
</context>
<context>
    <name>SourceEditorDialog</name>
    <message>
        <source>Protected Item</source>
        <translation>Zaštićena stavka</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Općenito</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Stavke</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Naredbe</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Raspored</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Zadržavanje</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Naziv:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Vrsta:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Naziv</translation>
    </message>
    <message>
        <source>Storage Vault</source>
        <translation>Spremište</translation>
    </message>
    <message>
        <source>Policy</source>
        <translation>Pravilo</translation>
    </message>
    <message>
        <source>Revert to default</source>
        <translation>Vrati na zadano</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Uredi...</translation>
    </message>
    <message>
        <source>Any custom Retention policies will override the default policy for the Storage Vault.</source>
        <translation>Prilagođena pravila zadržavanja zamjenjuju zadano pravilo spremišta.</translation>
    </message>
    <message>
        <source>Couldn't load this Protected Item.</source>
        <translation>Ovu zaštićenu stavku nije moguće učitati.</translation>
    </message>
    <message>
        <source>Unrecognized Protected Item type '%1'</source>
        <translation>Nepoznata vrsta zaštićene stavke '%1'</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>nepoznato</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(zadano)</translation>
    </message>
</context>
<context>
    <name>FileEngineFrame</name>
    <message>
        <source>Type</source>
        <translation>Vrsta</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Putanja</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Mogućnosti:</translation>
    </message>
    <message>
        <source>Take filesystem snapshot</source>
        <translation>Snimka datotečnog sustava</translation>
    </message>
    <message>
        <source>Always re-scan unchanged files</source>
        <translation>Uvijek ponovno pregledaj nepromijenjene datoteke</translation>
    </message>
    <message>
        <source>I confirm EFS keys are exported</source>
        <translation>Potvrđujem da su EFS ključevi izvezeni</translation>
    </message>
    <message>
        <source>Choose items...</source>
        <translation>Odaberi stavke...</translation>
    </message>
    <message>
        <source>Add single file...</source>
        <translation>Dodaj jednu datoteku...</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Isključi...</translation>
    </message>
    <message>
        <source>Add single folder...</source>
        <translation>Dodaj jednu mapu...</translation>
    </message>
    <message>
        <source>Log in to network share</source>
        <translation>Prijava na mrežni dijeljeni resurs</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Uključi</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Isključi</translation>
    </message>
    <message>
        <source>Exclude regex</source>
        <translation>Isključi (regularni izraz)</translation>
    </message>
    <message>
        <source>Network credentials</source>
        <translation>Mrežne vjerodajnice</translation>
    </message>
    <message>
        <source>Log in to %1 as user '%2'</source>
        <translation>Prijava na %1 kao korisnik '%2'</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Obrazac</translation>
    </message>
</context>
<context>
    <name>TreeFileFolderPicker</name>
    <message>
        <source>Select...</source>
        <translation>Odaberi...</translation>
    </message>
    <message>
        <source>Select files and folders to back up:</source>
        <translation>Odaberite datoteke i mape za sigurnosnu kopiju:</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Mogućnosti</translation>
    </message>
    <message>
        <source>Browse UNC path</source>
        <translation>Pregledaj UNC putanju</translation>
    </message>
    <message>
        <source>Show hidden files</source>
        <translation>Prikaži skrivene datoteke</translation>
    </message>
    <message>
        <source>Calculating size...</source>
        <translation>Izračunavanje veličine...</translation>
    </message>
    <message>
        <source>Approximately %1</source>
        <translation>Približno %1</translation>
    </message>
    <message>
        <source>Under %1</source>
        <translation>Manje od %1</translation>
    </message>
    <message>
        <source>Over %1</source>
        <translation>Više od %1</translation>
    </message>
    <message>
        <source>Enter path:</source>
        <translation>Unesite putanju:</translation>
    </message>
</context>
<context>
    <name>WinSmbCredentialsDialog</name>
    <message>
        <source>Network</source>
        <translation>Mreža</translation>
    </message>
    <message>
        <source>Network share:</source>
        <translation>Mrežni resurs:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Korisničko ime:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Lozinka:</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Poništi</translation>
    </message>
</context>
<context>
    <name>FileItemEditorDialog</name>
    <message>
        <source>Exclude</source>
        <translation>Isključi</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Isključi...</translation>
    </message>
    <message>
        <source>Regular expression</source>
        <translation>Regularni izraz</translation>
    </message>
    <message>
        <source>Enter a path or a pattern to exclude.</source>
        <translation>Unesite putanju ili uzorak za izuzimanje.</translation>
    </message>
    <message>
        <source>e.g.
- single-file.doc
- path/to/a/single-file.doc
- .cache
- /var/tmp
- *.avi
- download.r[0-9][0-9]</source>
        <translation>npr.
- jedna-datoteka.doc
- putanja/do/jedna-datoteka.doc
- .cache
- /var/tmp
- *.avi
- download.r[0-9][0-9]</translation>
    </message>
</context>
<context>
    <name>StdoutEngineFrame</name>
    <message>
        <source>Command:</source>
        <translation>Naredba:</translation>
    </message>
    <message>
        <source>Working directory:</source>
        <translation>Radna mapa:</translation>
    </message>
    <message>
        <source>Save as:</source>
        <translation>Spremi kao:</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(zadano)</translation>
    </message>
    <message>
        <source>output.dat</source>
        <translation>output.dat</translation>
    </message>
</context>
<context>
    <name>SystemStateEngineFrame</name>
    <message>
        <source>Spool volume:</source>
        <translation>Volumen za međuspremnik:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>Zadano (C:\)</translation>
    </message>
</context>
<context>
    <name>WindowsSystemEngineFrame</name>
    <message>
        <source>Type</source>
        <translation>Vrsta</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Vrijednost</translation>
    </message>
    <message>
        <source>Spool volume:</source>
        <translation>Volumen za međuspremnik:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>Zadano (C:\)</translation>
    </message>
    <message>
        <source>Add Volume...</source>
        <translation>Dodaj volumen...</translation>
    </message>
    <message>
        <source>Add all critical volumes</source>
        <translation>Dodaj sve kritične volumene</translation>
    </message>
    <message>
        <source>Volume %1</source>
        <translation>Volumen %1</translation>
    </message>
    <message>
        <source>Enter volume:</source>
        <translation>Unesite volumen:</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Not yet run</source>
        <translation>Još nije pokrenuto</translation>
    </message>
    <message>
        <source>No schedule</source>
        <translation>Nema rasporeda</translation>
    </message>
    <message>
        <source>Next %1</source>
        <translation>Sljedeće %1</translation>
    </message>
    <message>
        <source>Uninitialized</source>
        <translation>Nije inicijalizirano</translation>
    </message>
    <message>
        <source>Storing %1 / %2</source>
        <translation>Sprema %1 / %2</translation>
    </message>
    <message>
        <source>Storing %1</source>
        <translation>Sprema %1</translation>
    </message>
    <message>
        <source>Logged in</source>
        <translation>Prijavljeni ste</translation>
    </message>
    <message>
        <source>Protecting %1</source>
        <translation>Štiti %1</translation>
    </message>
    <message>
        <source>Couldn't save changes.</source>
        <translation>Promjene nije bilo moguće spremiti.</translation>
    </message>
    <message>
        <source>Your changes are kept on this computer. Retry now, or they are sent with the next save.</source>
        <translation>Vaše promjene zadržane su na ovom računalu. Pokušajte ponovno sada ili će biti poslane pri sljedećem spremanju.</translation>
    </message>
    <message>
        <source>Saving changes...</source>
        <translation>Spremanje promjena...</translation>
    </message>
    <message>
        <source>Refreshing details...</source>
        <translation>Osvježavanje pojedinosti...</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Operacija</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Izbriši</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the Protected Item "%1"?</source>
        <translation>Jeste li sigurni da želite ukloniti zaštićenu stavku "%1"?</translation>
    </message>
    <message>
        <source>Backup Options</source>
        <translation>Mogućnosti sigurnosnog kopiranja</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the storage vault "%1"?</source>
        <translation>Jeste li sigurni da želite ukloniti spremište "%1"?</translation>
    </message>
    <message>
        <source>Removing a storage vault will make it impossible to restore data!</source>
        <translation>Nakon uklanjanja spremišta podatke više neće biti moguće vratiti!</translation>
    </message>
    <message>
        <source>No Storage Vaults are available for restore.</source>
        <translation>Nema dostupnih spremišta za vraćanje.</translation>
    </message>
    <message>
        <source>The help site has opened in your web browser.</source>
        <translation>Stranica pomoći otvorena je u vašem web-pregledniku.</translation>
    </message>
    <message>
        <source>Some of your changes were not saved.</source>
        <translation>Neke vaše promjene nisu spremljene.</translation>
    </message>
    <message>
        <source>These settings were changed elsewhere while you edited them. The other change was kept:</source>
        <translation>Ove su postavke promijenjene na drugom mjestu dok ste ih uređivali. Zadržana je druga promjena:</translation>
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
        <source>History</source>
        <translation>Povijest</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Račun</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Pomoć</translation>
    </message>
    <message>
        <source>Overview</source>
        <translation>Pregled</translation>
    </message>
    <message>
        <source>Protected Items</source>
        <translation>Zaštićene stavke</translation>
    </message>
    <message>
        <source>Add Protected Item</source>
        <translation>Dodaj zaštićenu stavku</translation>
    </message>
    <message>
        <source>Storage Vaults</source>
        <translation>Spremišta</translation>
    </message>
    <message>
        <source>Add Storage Vault</source>
        <translation>Dodaj spremište</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Uređaji</translation>
    </message>
    <message>
        <source>Account...</source>
        <translation>Račun...</translation>
    </message>
    <message>
        <source>Change account settings</source>
        <translation>Promijeni postavke računa</translation>
    </message>
    <message>
        <source>Scan for other installed products</source>
        <translation>Potraži druge instalirane proizvode</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Softver</translation>
    </message>
    <message>
        <source>Version %1 "%2"</source>
        <translation>Verzija %1 „%2”</translation>
    </message>
    <message>
        <source>Refreshing...</source>
        <translation>Osvježavanje...</translation>
    </message>
    <message>
        <source>Import...</source>
        <translation>Uvoz...</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Napredno</translation>
    </message>
    <message>
        <source>Apply retention rules now</source>
        <translation>Primijeni pravila zadržavanja sada</translation>
    </message>
    <message>
        <source>Backup...</source>
        <translation>Sigurnosno kopiraj...</translation>
    </message>
    <message>
        <source>Delete...</source>
        <translation>Izbriši...</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Uredi...</translation>
    </message>
    <message>
        <source>Export configuration</source>
        <translation>Izvezi konfiguraciju</translation>
    </message>
    <message>
        <source>Rebuild indexes</source>
        <translation>Ponovno izgradi indekse</translation>
    </message>
    <message>
        <source>Restore...</source>
        <translation>Vrati...</translation>
    </message>
</context>
<context>
    <name>ISourceEngine</name>
    <message>
        <source>All databases are already selected for backup.
        To select a single database, first remove the "All database items" entry.</source>
        <translation>Sve baze podataka već su odabrane za sigurnosnu kopiju.
        Za odabir jedne baze podataka najprije uklonite stavku "Sve stavke baze podataka".</translation>
    </message>
    <message>
        <source>Enter a single database table name:</source>
        <translation>Unesite naziv jedne tablice baze podataka:</translation>
    </message>
    <message>
        <source>All databases are already selected for backup.
To select a single database, first remove the "All database items" entry.</source>
        <translation>Sve baze podataka već su odabrane za sigurnosno kopiranje.
Da biste odabrali jednu bazu podataka, najprije uklonite unos "Sve stavke baze podataka".</translation>
    </message>
</context>
<context>
    <name>MySQLEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Obrazac</translation>
    </message>
    <message>
        <source>Choose databases...</source>
        <translation>Odaberi baze podataka...</translation>
    </message>
    <message>
        <source>Choose databases</source>
        <translation>Odaberi baze podataka</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Vrsta</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Naziv</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Dodaj sve stavke baze podataka</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Dodaj jednu stavku po nazivu...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Uključi</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Isključi</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>Sve stavke baze podataka</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>Baza podataka '%1'</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Korisničko ime:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Lozinka:</translation>
    </message>
    <message>
        <source>Authentication</source>
        <translation>Autentifikacija</translation>
    </message>
    <message>
        <source>Host:</source>
        <translation>Poslužitelj:</translation>
    </message>
    <message>
        <source>localhost</source>
        <translation>localhost</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Veza</translation>
    </message>
    <message>
        <source>Isolation:</source>
        <translation>Izolacija:</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Zadano</translation>
    </message>
    <message>
        <source>Transaction (InnoDB)</source>
        <translation>Transakcija (InnoDB)</translation>
    </message>
    <message>
        <source>Lock tables (InnoDB, MyISAM)</source>
        <translation>Zaključaj tablice (InnoDB, MyISAM)</translation>
    </message>
    <message>
        <source>No isolation</source>
        <translation>Bez izolacije</translation>
    </message>
    <message>
        <source>Custom mysqldump path:</source>
        <translation>Vlastita putanja do mysqldump:</translation>
    </message>
    <message>
        <source>Extra parameters:</source>
        <translation>Dodatni parametri:</translation>
    </message>
    <message>
        <source>Spool to disk</source>
        <translation>Međuspremi na disk</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Napredno</translation>
    </message>
    <message>
        <source>A warning occurred while loading this MySQL backup.</source>
        <translation>Pri učitavanju ove MySQL sigurnosne kopije pojavilo se upozorenje.</translation>
    </message>
    <message>
        <source>Unknown MySQL isolation mode: %1</source>
        <translation>Nepoznat način izolacije MySQL-a: %1</translation>
    </message>
    <message>
        <source>Select a custom mysqldump binary...</source>
        <translation>Odaberite vlastiti program mysqldump...</translation>
    </message>
</context>
<context>
    <name>MSSQLEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Obrazac</translation>
    </message>
    <message>
        <source>Choose tables...</source>
        <translation>Odaberi tablice...</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Vrsta</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Naziv</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Dodaj sve stavke baze podataka</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Dodaj jednu stavku po nazivu...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Uključi</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Isključi</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>Sve stavke baze podataka</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>Baza podataka '%1'</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Poslužitelj:</translation>
    </message>
    <message>
        <source>Instance name</source>
        <translation>Naziv instance</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Autentifikacija:</translation>
    </message>
    <message>
        <source>Windows</source>
        <translation>Windows</translation>
    </message>
    <message>
        <source>SQL Server</source>
        <translation>SQL Server</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Korisničko ime</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Lozinka</translation>
    </message>
    <message>
        <source>Backup type:</source>
        <translation>Vrsta sigurnosne kopije:</translation>
    </message>
    <message>
        <source>Full (copy only)</source>
        <translation>Potpuna (samo kopija)</translation>
    </message>
    <message>
        <source>Full (base image)</source>
        <translation>Potpuna (osnovna slika)</translation>
    </message>
    <message>
        <source>Differential increment</source>
        <translation>Diferencijalni prirast</translation>
    </message>
    <message>
        <source>Log (truncating)</source>
        <translation>Dnevnik (sa skraćivanjem)</translation>
    </message>
    <message>
        <source>Log (no truncation)</source>
        <translation>Dnevnik (bez skraćivanja)</translation>
    </message>
</context>
<context>
    <name>ExchangeEDBEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Obrazac</translation>
    </message>
    <message>
        <source>Choose tables...</source>
        <translation>Odaberi tablice...</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Vrsta</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Naziv</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Dodaj sve stavke baze podataka</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Dodaj jednu stavku po nazivu...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Uključi</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Isključi</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>Sve stavke baze podataka</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>Baza podataka '%1'</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Način:</translation>
    </message>
    <message>
        <source>EDB and logs, truncate ("FULL")</source>
        <translation>EDB i dnevnici, skrati ("FULL")</translation>
    </message>
    <message>
        <source>EDB and logs, no truncate ("COPY")</source>
        <translation>EDB i dnevnici, bez skraćivanja ("COPY")</translation>
    </message>
    <message>
        <source>Logs only, truncate ("INCREMENTAL")</source>
        <translation>Samo dnevnici, skrati ("INCREMENTAL")</translation>
    </message>
    <message>
        <source>Logs only, no truncate ("DIFFERENTIAL")</source>
        <translation>Samo dnevnici, bez skraćivanja ("DIFFERENTIAL")</translation>
    </message>
    <message>
        <source>A warning occurred while loading this Exchange backup.</source>
        <translation>Pri učitavanju ove Exchange sigurnosne kopije pojavilo se upozorenje.</translation>
    </message>
    <message>
        <source>Unrecognized Exchange backup type '%1', assuming 'FULL'</source>
        <translation>Neprepoznata vrsta Exchange sigurnosne kopije '%1', pretpostavlja se 'FULL'</translation>
    </message>
</context>
<context>
    <name>HyperVEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Obrazac</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Radnja</translation>
    </message>
    <message>
        <source>Virtual Machine</source>
        <translation>Virtualni stroj</translation>
    </message>
    <message>
        <source>Choose VMs...</source>
        <translation>Odaberi virtualne strojeve...</translation>
    </message>
    <message>
        <source>Exclude file...</source>
        <translation>Isključi datoteku...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Uključi</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Isključi</translation>
    </message>
    <message>
        <source>All VMs</source>
        <translation>Svi virtualni strojevi</translation>
    </message>
    <message>
        <source>VM '%1'</source>
        <translation>Virtualni stroj '%1'</translation>
    </message>
    <message>
        <source>Select file...</source>
        <translation>Odaberi datoteku...</translation>
    </message>
</context>
<context>
    <name>SQLBrowserDialog</name>
    <message>
        <source>Browse...</source>
        <translation>Pregledaj...</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>Stavka</translation>
    </message>
    <message>
        <source>Select %1 to back up...</source>
        <translation>Odaberite %1 za sigurnosnu kopiju...</translation>
    </message>
    <message>
        <source>Failed to browse %1.</source>
        <translation>Pregled %1 nije uspio.</translation>
    </message>
</context>
<context>
    <name>MSSQLBrowserDialog</name>
    <message>
        <source>Microsoft SQL Server databases</source>
        <translation>baze podataka Microsoft SQL Servera</translation>
    </message>
</context>
<context>
    <name>MySQLBrowserDialog</name>
    <message>
        <source>MySQL databases</source>
        <translation>MySQL baze podataka</translation>
    </message>
</context>
<context>
    <name>ExchangeEDBBrowserDialog</name>
    <message>
        <source>Exchange Organization</source>
        <translation>Exchange organizacija</translation>
    </message>
    <message>
        <source>Microsoft Exchange databases</source>
        <translation>baze podataka Microsoft Exchangea</translation>
    </message>
</context>
<context>
    <name>HyperVBrowserDialog</name>
    <message>
        <source>Hyper-V</source>
        <translation>Hyper-V</translation>
    </message>
    <message>
        <source>Hyper-V virtual machines</source>
        <translation>Hyper-V virtualne strojeve</translation>
    </message>
</context>
<context>
    <name>VSSWriterEngineProps</name>
    <message>
        <source>Unknown (%1)</source>
        <translation>Nepoznato (%1)</translation>
    </message>
    <message>
        <source>Malformed property '%1', skipping</source>
        <translation>Neispravno svojstvo '%1', preskače se</translation>
    </message>
</context>
<context>
    <name>VSSWriterEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Obrazac</translation>
    </message>
    <message>
        <source>VSS Writer</source>
        <translation>VSS zapisivač</translation>
    </message>
    <message>
        <source>Component</source>
        <translation>Komponenta</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Način:</translation>
    </message>
    <message>
        <source>VSS Full</source>
        <translation>VSS potpuna</translation>
    </message>
    <message>
        <source>VSS Copy</source>
        <translation>VSS kopija</translation>
    </message>
    <message>
        <source>VSS Incremental</source>
        <translation>VSS inkrementalna</translation>
    </message>
    <message>
        <source>VSS Differential</source>
        <translation>VSS diferencijalna</translation>
    </message>
    <message>
        <source>VSS Log</source>
        <translation>VSS dnevnik</translation>
    </message>
    <message>
        <source>VSS Other</source>
        <translation>VSS ostalo</translation>
    </message>
    <message>
        <source>A warning occurred while loading this backup.</source>
        <translation>Pri učitavanju ove sigurnosne kopije pojavilo se upozorenje.</translation>
    </message>
    <message>
        <source>All writer components</source>
        <translation>Sve komponente zapisivača</translation>
    </message>
</context>
<context>
    <name>VSSComponentBrowser</name>
    <message>
        <source>VSS Writer components</source>
        <translation>Komponente VSS zapisivača</translation>
    </message>
    <message>
        <source>Select VSS Writer components for backup...</source>
        <translation>Odaberite komponente VSS zapisivača za sigurnosnu kopiju...</translation>
    </message>
    <message>
        <source>Failed to browse VSS components.</source>
        <translation>Pregled VSS komponenti nije uspio.</translation>
    </message>
</context>
<context>
    <name>SourceEditorFirstCreationWizard</name>
    <message>
        <source>New Protected Item</source>
        <translation>Nova zaštićena stavka</translation>
    </message>
    <message>
        <source>Configure settings for the new Protected Item</source>
        <translation>Postavite postavke nove zaštićene stavke</translation>
    </message>
    <message>
        <source>Select items to be backed up</source>
        <translation>Odaberite što će se sigurnosno kopirati</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Naredbe</translation>
    </message>
    <message>
        <source>Add commands to run before or after the backup job</source>
        <translation>Dodajte naredbe prije ili nakon sigurnosnog kopiranja</translation>
    </message>
    <message>
        <source>Schedules</source>
        <translation>Rasporedi</translation>
    </message>
    <message>
        <source>Choose when the backup job should run</source>
        <translation>Odaberite kada se pokreće sigurnosno kopiranje</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Zadržavanje</translation>
    </message>
    <message>
        <source>Configure how many older backup snapshots to keep</source>
        <translation>Koliko starijih sigurnosnih kopija zadržati</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Završetak</translation>
    </message>
    <message>
        <source>Process completed</source>
        <translation>Postupak je dovršen</translation>
    </message>
    <message>
        <source>You have completed setting up the new Protected Item.</source>
        <translation>Nova zaštićena stavka je postavljena.</translation>
    </message>
    <message>
        <source>Default (no extra commands)</source>
        <translation>Zadano (bez dodatnih naredbi)</translation>
    </message>
    <message>
        <source>Run a backup now</source>
        <translation>Pokreni sigurnosno kopiranje sada</translation>
    </message>
</context>
<context>
    <name>WinDiskEngineFrame</name>
    <message>
        <source>Disk</source>
        <translation>Disk</translation>
    </message>
    <message>
        <source>Data Size</source>
        <translation>Veličina podataka</translation>
    </message>
    <message>
        <source>Total Size</source>
        <translation>Ukupna veličina</translation>
    </message>
    <message>
        <source>Forensic mode</source>
        <translation>Forenzički način</translation>
    </message>
    <message>
        <source>All disks (%1)</source>
        <translation>Svi diskovi (%1)</translation>
    </message>
    <message>
        <source>Unlabelled partition</source>
        <translation>Particija bez oznake</translation>
    </message>
    <message>
        <source>%1 volume</source>
        <translation>%1 volumen</translation>
    </message>
    <message>
        <source>Failed to browse local disks</source>
        <translation>Nije moguće pregledati lokalne diskove</translation>
    </message>
    <message>
        <source>Protected Item using unsupported setting or feature</source>
        <translation>Zaštićena stavka koristi nepodržanu postavku</translation>
    </message>
    <message>
        <source>Missing selected disk</source>
        <translation>Odabrani disk nedostaje</translation>
    </message>
    <message>
        <source>Missing excluded disk</source>
        <translation>Isključeni disk nedostaje</translation>
    </message>
    <message>
        <source>Missing selected partition</source>
        <translation>Odabrana particija nedostaje</translation>
    </message>
    <message>
        <source>Missing excluded partition</source>
        <translation>Isključena particija nedostaje</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Obrazac</translation>
    </message>
</context>
<context>
    <name>SSHTunnelDialog</name>
    <message>
        <source>SSH Tunnel</source>
        <translation>SSH tunel</translation>
    </message>
    <message>
        <source>SSH Server:</source>
        <translation>SSH poslužitelj:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Korisničko ime:</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Provjera autentičnosti:</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Lozinka</translation>
    </message>
    <message>
        <source>Private key</source>
        <translation>Privatni ključ</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Lozinka:</translation>
    </message>
    <message>
        <source>Private key:</source>
        <translation>Privatni ključ:</translation>
    </message>
    <message>
        <source>Verification:</source>
        <translation>Provjera:</translation>
    </message>
    <message>
        <source>Custom path to known_hosts file...</source>
        <translation>Vlastita putanja do datoteke known_hosts...</translation>
    </message>
    <message>
        <source>Allow any host key</source>
        <translation>Dopusti bilo koji ključ poslužitelja</translation>
    </message>
    <message>
        <source>Native (~/.ssh/known_hosts and the system's known_hosts file)</source>
        <translation>Izvorno (~/.ssh/known_hosts i datoteka known_hosts sustava)</translation>
    </message>
    <message>
        <source>Select a custom path to known_hosts file...</source>
        <translation>Odaberi vlastitu putanju do datoteke known_hosts...</translation>
    </message>
    <message>
        <source>hostname:22</source>
        <translation>naziv-računala:22</translation>
    </message>
</context>
<context>
    <name>AddReplicaMemberDialog</name>
    <message>
        <source>MongoDB Replica Set Member</source>
        <translation>Član skupa replika MongoDB</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Adresa:</translation>
    </message>
</context>
<context>
    <name>MongoDBBrowserDialog</name>
    <message>
        <source>MongoDB databases</source>
        <translation>MongoDB baze podataka</translation>
    </message>
</context>
<context>
    <name>MongoDBEngineFrame</name>
    <message>
        <source>Authentication</source>
        <translation>Provjera autentičnosti</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Veza</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Napredno</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Korisničko ime:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Lozinka:</translation>
    </message>
    <message>
        <source>Authentication Database:</source>
        <translation>Baza za provjeru autentičnosti:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Vrsta:</translation>
    </message>
    <message>
        <source>Direct Connection</source>
        <translation>Izravna veza</translation>
    </message>
    <message>
        <source>SSH Tunnel</source>
        <translation>SSH tunel</translation>
    </message>
    <message>
        <source>Replica Set</source>
        <translation>Skup replika</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Poslužitelj:</translation>
    </message>
    <message>
        <source>Members:</source>
        <translation>Članovi:</translation>
    </message>
    <message>
        <source>Use SSL protocol</source>
        <translation>Koristi SSL protokol</translation>
    </message>
    <message>
        <source>Allow self-signed certificate</source>
        <translation>Dopusti samopotpisani certifikat</translation>
    </message>
    <message>
        <source>Allow invalid hostnames</source>
        <translation>Dopusti nevaljana imena poslužitelja</translation>
    </message>
    <message>
        <source>The stored connection settings could not be read. They are kept as stored unless you change the connection here.</source>
        <translation>Spremljene postavke veze nije moguće pročitati. Ostaju nepromijenjene dok ovdje ne promijenite vezu.</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Obrazac</translation>
    </message>
    <message>
        <source>CA file path:</source>
        <translation>Putanja CA datoteke:</translation>
    </message>
    <message>
        <source>Client certificate path:</source>
        <translation>Putanja klijentskog certifikata:</translation>
    </message>
    <message>
        <source>Client key password:</source>
        <translation>Lozinka klijentskog ključa:</translation>
    </message>
    <message>
        <source>Custom mongo shell path:</source>
        <translation>Prilagođena putanja do mongo ljuske:</translation>
    </message>
    <message>
        <source>Custom mongodump path:</source>
        <translation>Prilagođena putanja do mongodump:</translation>
    </message>
    <message>
        <source>Local address:</source>
        <translation>Lokalna adresa:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Naziv:</translation>
    </message>
    <message>
        <source>Nearest</source>
        <translation>Najbliži</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Neobavezno</translation>
    </message>
    <message>
        <source>Primary</source>
        <translation>Primarni</translation>
    </message>
    <message>
        <source>Primary Preferred</source>
        <translation>Poželjno primarni</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>Nasumično</translation>
    </message>
    <message>
        <source>Read Preference:</source>
        <translation>Preferencija čitanja:</translation>
    </message>
    <message>
        <source>Remote address:</source>
        <translation>Udaljena adresa:</translation>
    </message>
    <message>
        <source>SSH Tunnel...</source>
        <translation>SSH tunel...</translation>
    </message>
    <message>
        <source>SSH Tunnel:</source>
        <translation>SSH tunel:</translation>
    </message>
    <message>
        <source>SSL</source>
        <translation>SSL</translation>
    </message>
    <message>
        <source>Secondary</source>
        <translation>Sekundarni</translation>
    </message>
    <message>
        <source>Secondary Preferred</source>
        <translation>Poželjno sekundarni</translation>
    </message>
    <message>
        <source>Select a .pem file that contains both the TLS/SSL certificate and key.</source>
        <translation>Odaberite .pem datoteku koja sadrži i TLS/SSL certifikat i ključ.</translation>
    </message>
    <message>
        <source>Select a Certificate Authority file...</source>
        <translation>Odaberi datoteku izdavatelja certifikata...</translation>
    </message>
    <message>
        <source>Select a custom mongo shell binary...</source>
        <translation>Odaberi vlastiti program mongo ljuske...</translation>
    </message>
    <message>
        <source>Select a custom mongodump binary...</source>
        <translation>Odaberi vlastiti program mongodump...</translation>
    </message>
    <message>
        <source>admin</source>
        <translation>admin</translation>
    </message>
    <message>
        <source>localhost</source>
        <translation>localhost</translation>
    </message>
</context>
<context>
    <name>RequestDestinationDialog</name>
    <message>
        <source>Add Storage Vault</source>
        <translation>Dodaj spremište</translation>
    </message>
    <message>
        <source>Request a new Storage Vault from your storage provider:</source>
        <translation>Zatražite novo spremište od svog pružatelja pohrane:</translation>
    </message>
    <message>
        <source>Custom...</source>
        <translation>Prilagođeno...</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Učitavanje...</translation>
    </message>
    <message>
        <source>Couldn't load Storage Vaults from the server.</source>
        <translation>Spremišta se ne mogu učitati s poslužitelja.</translation>
    </message>
    <message>
        <source>Invalid response from the server.</source>
        <translation>Neispravan odgovor poslužitelja.</translation>
    </message>
    <message>
        <source>Failed to add Storage Vault.</source>
        <translation>Dodavanje spremišta nije uspjelo.</translation>
    </message>
    <message>
        <source>Failed to refresh Storage Vaults.</source>
        <translation>Osvježavanje spremišta nije uspjelo.</translation>
    </message>
</context>
<context>
    <name>B2BucketBrowserDialog</name>
    <message>
        <source>Couldn't retrieve list of buckets.</source>
        <translation>Popis spremnika nije moguće dohvatiti.</translation>
    </message>
    <message>
        <source>Couldn't create bucket.</source>
        <translation>Spremnik nije moguće stvoriti.</translation>
    </message>
</context>
<context>
    <name>CloudBucketBrowserDialog</name>
    <message>
        <source>Browse...</source>
        <translation>Pregledaj...</translation>
    </message>
    <message>
        <source>Add new...</source>
        <translation>Dodaj novi...</translation>
    </message>
    <message>
        <source>Bucket</source>
        <translation>Spremnik</translation>
    </message>
    <message>
        <source>Enter new bucket name:</source>
        <translation>Naziv novog spremnika:</translation>
    </message>
</context>
<context>
    <name>DestinationEditorDialog</name>
    <message>
        <source>Storage Vault</source>
        <translation>Spremište</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Općenito</translation>
    </message>
    <message>
        <source>Storage</source>
        <translation>Pohrana</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Naredba</translation>
    </message>
    <message>
        <source>Encryption</source>
        <translation>Šifriranje</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Naziv:</translation>
    </message>
    <message>
        <source>Retention:</source>
        <translation>Zadržavanje:</translation>
    </message>
    <message>
        <source>Change...</source>
        <translation>Promijeni...</translation>
    </message>
    <message>
        <source>Unauthorized to make changes.</source>
        <translation>Niste ovlašteni za izmjene.</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Ne</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatski</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Omogućeno</translation>
    </message>
    <message>
        <source>Retention policy applies individually for each Protected Item backed up inside this Storage Vault. Retention policies may be overridden for each Protected Item.</source>
        <translation>Pravila zadržavanja primjenjuju se zasebno na svaku zaštićenu stavku sigurnosno kopiranu u ovo spremište. Za svaku zaštićenu stavku mogu se zamijeniti.</translation>
    </message>
    <message>
        <source>Compression:</source>
        <translation>Sažimanje:</translation>
    </message>
    <message>
        <source>Deduplication:</source>
        <translation>Deduplikacija:</translation>
    </message>
    <message>
        <source>Encryption:</source>
        <translation>Šifriranje:</translation>
    </message>
    <message>
        <source>Initialized:</source>
        <translation>Inicijalizirano:</translation>
    </message>
    <message>
        <source>Key:</source>
        <translation>Ključ:</translation>
    </message>
</context>
<context>
    <name>DestinationLocationDialog</name>
    <message>
        <source>Storage Location</source>
        <translation>Lokacija pohrane</translation>
    </message>
</context>
<context>
    <name>DestinationLocationFrame</name>
    <message>
        <source>Spanned</source>
        <translation>Raspodijeljeno</translation>
    </message>
    <message>
        <source>Are you sure you want to continue?</source>
        <translation>Jeste li sigurni da želite nastaviti?</translation>
    </message>
    <message>
        <source>Local Path</source>
        <translation>Lokalni put</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>Put:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Pregledaj...</translation>
    </message>
    <message>
        <source>Network share authentication</source>
        <translation>Autentifikacija mrežnog dijeljenja</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Korisničko ime:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Lozinka:</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Očisti</translation>
    </message>
    <message>
        <source>If the bucket does not exist, it will be automatically created in the "US East (N. Virginia)" region.</source>
        <translation>Ako bucket ne postoji, automatski će se stvoriti u regiji "US East (N. Virginia)".</translation>
    </message>
    <message>
        <source>Hostname:</source>
        <translation>Naziv računala:</translation>
    </message>
    <message>
        <source>Bucket ID:</source>
        <translation>ID bucketa:</translation>
    </message>
    <message>
        <source>Bucket Key:</source>
        <translation>Ključ bucketa:</translation>
    </message>
    <message>
        <source>Access key:</source>
        <translation>Pristupni ključ:</translation>
    </message>
    <message>
        <source>Secret key:</source>
        <translation>Tajni ključ:</translation>
    </message>
    <message>
        <source>Bucket:</source>
        <translation>Bucket:</translation>
    </message>
    <message>
        <source>Subdirectory:</source>
        <translation>Podmapa:</translation>
    </message>
    <message>
        <source>Region:</source>
        <translation>Regija:</translation>
    </message>
    <message>
        <source>Use V2 signing</source>
        <translation>Koristi V2 potpisivanje</translation>
    </message>
    <message>
        <source>Native (external ~/.ssh/config file)</source>
        <translation>Izvorno (vanjska datoteka ~/.ssh/config)</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Lozinka</translation>
    </message>
    <message>
        <source>Private key</source>
        <translation>Privatni ključ</translation>
    </message>
    <message>
        <source>Native (external ~/.ssh/known_hosts file)</source>
        <translation>Izvorno (vanjska datoteka ~/.ssh/known_hosts)</translation>
    </message>
    <message>
        <source>Allow any host key</source>
        <translation>Dopusti bilo koji ključ računala</translation>
    </message>
    <message>
        <source>Custom path to known_hosts file...</source>
        <translation>Vlastita putanja do datoteke known_hosts...</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Adresa:</translation>
    </message>
    <message>
        <source>Remote path:</source>
        <translation>Udaljena putanja:</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Provjera autentičnosti:</translation>
    </message>
    <message>
        <source>Private key:</source>
        <translation>Privatni ključ:</translation>
    </message>
    <message>
        <source>Verification:</source>
        <translation>Provjera:</translation>
    </message>
    <message>
        <source>Plaintext</source>
        <translation>Nešifrirano</translation>
    </message>
    <message>
        <source>Implicit FTPS</source>
        <translation>Implicitni FTPS</translation>
    </message>
    <message>
        <source>Explicit FTPS</source>
        <translation>Eksplicitni FTPS</translation>
    </message>
    <message>
        <source>Security:</source>
        <translation>Sigurnost:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Priključak:</translation>
    </message>
    <message>
        <source>Directory:</source>
        <translation>Mapa:</translation>
    </message>
    <message>
        <source>Store in default home directory</source>
        <translation>Spremi u zadanu osnovnu mapu</translation>
    </message>
    <message>
        <source>Custom directory</source>
        <translation>Vlastita mapa</translation>
    </message>
    <message>
        <source>Connections:</source>
        <translation>Veze:</translation>
    </message>
    <message>
        <source>Accept invalid SSL certificate from the FTP server</source>
        <translation>Prihvati nevažeći SSL certifikat FTP poslužitelja</translation>
    </message>
    <message>
        <source>Default (none)</source>
        <translation>Zadano (nema)</translation>
    </message>
    <message>
        <source>Realm address:</source>
        <translation>Adresa područja:</translation>
    </message>
    <message>
        <source>Account name:</source>
        <translation>Naziv računa:</translation>
    </message>
    <message>
        <source>Account key:</source>
        <translation>Ključ računa:</translation>
    </message>
    <message>
        <source>Container:</source>
        <translation>Spremnik:</translation>
    </message>
    <message>
        <source>The container will be automatically created if it does not exist.</source>
        <translation>Spremnik će se automatski stvoriti ako ne postoji.</translation>
    </message>
    <message>
        <source>Key ID:</source>
        <translation>ID ključa:</translation>
    </message>
    <message>
        <source>Application key:</source>
        <translation>Ključ aplikacije:</translation>
    </message>
    <message>
        <source>Bucket name:</source>
        <translation>Naziv bucketa:</translation>
    </message>
    <message>
        <source>Optional settings</source>
        <translation>Neobavezne postavke</translation>
    </message>
    <message>
        <source>Set to zero to use the default connection limit.</source>
        <translation>Postavite na nulu za zadano ograničenje veza.</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Veza</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Napredno</translation>
    </message>
    <message>
        <source>Auth Endpoint:</source>
        <translation>Krajnja točka autentifikacije:</translation>
    </message>
    <message>
        <source>API Key:</source>
        <translation>API ključ:</translation>
    </message>
    <message>
        <source>Domain name:</source>
        <translation>Naziv domene:</translation>
    </message>
    <message>
        <source>Tenant name:</source>
        <translation>Naziv zakupca:</translation>
    </message>
    <message>
        <source>Tenant ID:</source>
        <translation>ID zakupca:</translation>
    </message>
    <message>
        <source>Tenant Domain:</source>
        <translation>Domena zakupca:</translation>
    </message>
    <message>
        <source>Trust ID:</source>
        <translation>ID povjerenja:</translation>
    </message>
    <message>
        <source>Container Policy:</source>
        <translation>Pravila spremnika:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nema</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Neobavezno</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Zadano</translation>
    </message>
    <message>
        <source>If different from user domain</source>
        <translation>Ako se razlikuje od domene korisnika</translation>
    </message>
    <message>
        <source>If container does not exist</source>
        <translation>Ako spremnik ne postoji</translation>
    </message>
    <message>
        <source>Amazon S3</source>
        <translation>Amazon S3</translation>
    </message>
    <message>
        <source>Google Cloud Storage</source>
        <translation>Google Cloud Storage</translation>
    </message>
    <message>
        <source>Wasabi</source>
        <translation>Wasabi</translation>
    </message>
    <message>
        <source>S3-compatible</source>
        <translation>Kompatibilno sa S3</translation>
    </message>
    <message>
        <source>Amazon S3 China (Beijing) Isolated Region</source>
        <translation>Amazon S3 Kina (Peking), izolirana regija</translation>
    </message>
    <message>
        <source>FTP</source>
        <translation>FTP</translation>
    </message>
    <message>
        <source>SFTP</source>
        <translation>SFTP</translation>
    </message>
    <message>
        <source>Azure Blob Storage</source>
        <translation>Azure Blob Storage</translation>
    </message>
    <message>
        <source>Backblaze B2 Cloud Storage</source>
        <translation>Backblaze B2 Cloud Storage</translation>
    </message>
    <message>
        <source>OpenStack Swift</source>
        <translation>OpenStack Swift</translation>
    </message>
    <message>
        <source>WARNING: Removing a target location from the Spanned group may prevent the application from finding data. When removing a target location, please ensure that all data is moved into one of the remaining target locations.</source>
        <translation>UPOZORENJE: uklanjanje odredišne lokacije iz raspodijeljene grupe može spriječiti aplikaciju da pronađe podatke. Pri uklanjanju odredišne lokacije provjerite jesu li svi podaci premješteni na jednu od preostalih lokacija.</translation>
    </message>
    <message>
        <source>Windows network authentication</source>
        <translation>Mrežna provjera autentičnosti sustava Windows</translation>
    </message>
</context>
<context>
    <name>utilQuarnPolicy</name>
    <message>
        <source>Local Path: [%1]</source>
        <translation>Lokalni put: [%1]</translation>
    </message>
    <message>
        <source>Spanned</source>
        <translation>Raspodijeljeno</translation>
    </message>
    <message>
        <source>Storage</source>
        <translation>Pohrana</translation>
    </message>
    <message>
        <source>Google Cloud Storage</source>
        <translation>Google Cloud Storage</translation>
    </message>
    <message>
        <source>Amazon S3</source>
        <translation>Amazon S3</translation>
    </message>
    <message>
        <source>S3-compatible</source>
        <translation>Kompatibilno sa S3</translation>
    </message>
    <message>
        <source>Azure Blob Storage</source>
        <translation>Azure Blob Storage</translation>
    </message>
    <message>
        <source>OpenStack Swift</source>
        <translation>OpenStack Swift</translation>
    </message>
    <message>
        <source>Backblaze B2 Cloud Storage</source>
        <translation>Backblaze B2 Cloud Storage</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::RestoreWizard</name>
    <message>
        <source>Restore</source>
        <translation>Vrati</translation>
    </message>
    <message>
        <source>Delete this snapshot...</source>
        <translation>Izbriši ovu snimku...</translation>
    </message>
    <message>
        <source>Delete Files...</source>
        <translation>Izbriši datoteke...</translation>
    </message>
    <message>
        <source>Select a Storage Vault</source>
        <translation>Odaberite spremište</translation>
    </message>
    <message>
        <source>This wizard will guide you through the process of restoring your data.</source>
        <translation>Ovaj čarobnjak vodit će vas kroz vraćanje vaših podataka.</translation>
    </message>
    <message>
        <source>Please select a Storage Vault to restore from:</source>
        <translation>Odaberite spremište iz kojeg se vraća:</translation>
    </message>
    <message>
        <source>No data is available inside the selected Storage Vault.</source>
        <translation>U odabranom spremištu nema dostupnih podataka.</translation>
    </message>
    <message>
        <source>Select a Protected Item</source>
        <translation>Odaberite zaštićenu stavku</translation>
    </message>
    <message>
        <source>Select a Protected Item to restore:</source>
        <translation>Odaberite zaštićenu stavku za vraćanje:</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Traži</translation>
    </message>
    <message>
        <source>Protected Item</source>
        <translation>Zaštićena stavka</translation>
    </message>
    <message>
        <source>Backup date</source>
        <translation>Datum sigurnosne kopije</translation>
    </message>
    <message>
        <source>Show items from other devices</source>
        <translation>Prikaži stavke s drugih uređaja</translation>
    </message>
    <message>
        <source>Show unknown items</source>
        <translation>Prikaži nepoznate stavke</translation>
    </message>
    <message>
        <source>Select items</source>
        <translation>Odabir stavki</translation>
    </message>
    <message>
        <source>All items</source>
        <translation>Sve stavke</translation>
    </message>
    <message>
        <source>Select items...</source>
        <translation>Odaberi stavke...</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Putanja</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Veličina</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Izmijenjeno</translation>
    </message>
    <message>
        <source>Select an output directory</source>
        <translation>Odaberite odredišnu mapu</translation>
    </message>
    <message>
        <source>Restore as:</source>
        <translation>Vrati kao:</translation>
    </message>
    <message>
        <source>Files and Folders</source>
        <translation>Datoteke i mape</translation>
    </message>
    <message>
        <source>Download only, do not save</source>
        <translation>Samo preuzmi, ne spremaj</translation>
    </message>
    <message>
        <source>Program Input</source>
        <translation>Ulaz programa</translation>
    </message>
    <message>
        <source>Select an output directory:</source>
        <translation>Odaberite odredišnu mapu:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Pregledaj...</translation>
    </message>
    <message>
        <source>Overwrite existing files</source>
        <translation>Prepiši postojeće datoteke</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>Naredba:</translation>
    </message>
    <message>
        <source>Process multiple files using:</source>
        <translation>Više datoteka obradi pomoću:</translation>
    </message>
    <message>
        <source>Multiple commands</source>
        <translation>Više naredbi</translation>
    </message>
    <message>
        <source>Tar stream</source>
        <translation>Tar tok</translation>
    </message>
    <message>
        <source>Progress...</source>
        <translation>Napredak...</translation>
    </message>
    <message>
        <source>No Storage Vaults are available for restore.</source>
        <translation>Nema dostupnih spremišta za vraćanje.</translation>
    </message>
    <message>
        <source>Couldn't retrieve a list of snapshots from this Storage Vault.</source>
        <translation>Nije moguće dohvatiti popis snimki iz ovog spremišta.</translation>
    </message>
    <message>
        <source>Couldn't retrieve a list of snapshots from this destination!</source>
        <translation>Nije moguće dohvatiti popis snimki s ovog odredišta!</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>nepoznato</translation>
    </message>
    <message>
        <source>%1 (Device "%2")</source>
        <translation>%1 (uređaj "%2")</translation>
    </message>
    <message>
        <source>Latest</source>
        <translation>Najnovije</translation>
    </message>
    <message>
        <source>%1 snapshot(s)</source>
        <translation>Snimki: %1</translation>
    </message>
    <message>
        <source>Delete backup job</source>
        <translation>Izbriši posao sigurnosne kopije</translation>
    </message>
    <message>
        <source>Are you sure you want to remove this backup job?
It will no longer be possible to recover data from this job.</source>
        <translation>Jeste li sigurni da želite ukloniti ovaj posao sigurnosne kopije?
Podatke iz ovog posla više neće biti moguće vratiti.</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Izbriši datoteke</translation>
    </message>
    <message>
        <source>Selected %1 items will be deleted permanently, folders with all their contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Odabrane stavke (%1) bit će trajno izbrisane, mape sa svim sadržajem. Želite li nastaviti?
Brisanje je nepovratno.</translation>
    </message>
    <message>
        <source>The output folder must be a full path.</source>
        <translation>Izlazna mapa mora biti puna putanja.</translation>
    </message>
    <message>
        <source>The selected item will be deleted permanently, a folder with all its contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Odabrana stavka bit će trajno izbrisana, mapa sa svim sadržajem. Želite li nastaviti?
Brisanje je nepovratno.</translation>
    </message>
    <message>
        <source>The selected folder will be deleted permanently, with all its contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Odabrana mapa trajno će se izbrisati, sa svim svojim sadržajem. Želite li nastaviti?
Brisanje je nepovratno.</translation>
    </message>
    <message>
        <source>The selected file will be deleted permanently. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Odabrana datoteka trajno će se izbrisati. Želite li nastaviti?
Brisanje je nepovratno.</translation>
    </message>
    <message>
        <source>Selected %1 files will be deleted permanently. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Odabrane datoteke (%1) trajno će se izbrisati. Želite li nastaviti?
Brisanje je nepovratno.</translation>
    </message>
    <message>
        <source>deleted item</source>
        <translation>izbrisana stavka</translation>
    </message>
    <message>
        <source>%1 (deleted)</source>
        <translation>%1 (izbrisano)</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::SnapshotTreeWidget</name>
    <message>
        <source>Loading...</source>
        <translation>Učitavanje...</translation>
    </message>
    <message>
        <source>Couldn't retrieve file list for this snapshot!</source>
        <translation>Nije moguće dohvatiti popis datoteka ove snimke!</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::SearchResult</name>
    <message>
        <source>Search</source>
        <translation>Pretraživanje</translation>
    </message>
    <message>
        <source>Restore Selected Files...</source>
        <translation>Vrati odabrane datoteke...</translation>
    </message>
    <message>
        <source>Restore Selected Files</source>
        <translation>Vrati odabrane datoteke</translation>
    </message>
    <message>
        <source>Filename</source>
        <translation>Naziv datoteke</translation>
    </message>
    <message>
        <source>contains</source>
        <translation>sadrži</translation>
    </message>
    <message>
        <source>matches regex</source>
        <translation>odgovara regularnom izrazu</translation>
    </message>
    <message>
        <source>equal</source>
        <translation>jednako je</translation>
    </message>
    <message>
        <source>Case Sensitive</source>
        <translation>Razlikuj velika i mala slova</translation>
    </message>
    <message>
        <source>File size...</source>
        <translation>Veličina datoteke...</translation>
    </message>
    <message>
        <source>between</source>
        <translation>između</translation>
    </message>
    <message>
        <source>and</source>
        <translation>i</translation>
    </message>
    <message>
        <source>File modification time...</source>
        <translation>Vrijeme izmjene datoteke...</translation>
    </message>
    <message>
        <source>Snapshots</source>
        <translation>Snimke</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Izmijenjeno</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Veličina</translation>
    </message>
    <message>
        <source>File Path</source>
        <translation>Putanja datoteke</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Vrati</translation>
    </message>
    <message>
        <source>Select a backup to search.</source>
        <translation>Odaberite sigurnosnu kopiju za pretraživanje.</translation>
    </message>
    <message>
        <source>Error loading search results.</source>
        <translation>Pogreška pri učitavanju rezultata pretraživanja.</translation>
    </message>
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
        <source>Some folders could not be searched.</source>
        <translation>Neke mape nije bilo moguće pretražiti.</translation>
    </message>
    <message>
        <source>The selected files are from different backups. Select files of one backup to restore.</source>
        <translation>Odabrane datoteke potječu iz različitih sigurnosnih kopija. Odaberite datoteke jedne kopije za vraćanje.</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::BackupWizard</name>
    <message>
        <source>Backup</source>
        <translation>Sigurnosna kopija</translation>
    </message>
    <message>
        <source>Select a Protected Item to back up</source>
        <translation>Odaberite zaštićenu stavku za sigurnosno kopiranje</translation>
    </message>
    <message>
        <source>Select a Storage Vault to back up to</source>
        <translation>Odaberite spremište u koje se sprema kopija</translation>
    </message>
    <message>
        <source>Show advanced options</source>
        <translation>Prikaži napredne mogućnosti</translation>
    </message>
    <message>
        <source>Couldn't start the backup.</source>
        <translation>Nije moguće pokrenuti sigurnosno kopiranje.</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::ImportWizard</name>
    <message>
        <source>Import</source>
        <translation>Uvoz</translation>
    </message>
    <message>
        <source>Import settings from another backup product</source>
        <translation>Uvezi postavke iz drugog proizvoda za sigurnosno kopiranje</translation>
    </message>
    <message>
        <source>Couldn't retrieve product list for import.</source>
        <translation>Nije moguće dohvatiti popis proizvoda za uvoz.</translation>
    </message>
    <message>
        <source>Couldn't find any compatible backup products to import on this device.</source>
        <translation>Na ovom uređaju nije pronađen nijedan kompatibilan proizvod za sigurnosno kopiranje za uvoz.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserDialog</name>
    <message>
        <source>Logs</source>
        <translation>Zapisnici</translation>
    </message>
    <message>
        <source>View log</source>
        <translation>Prikaži zapisnik</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filtar</translation>
    </message>
    <message>
        <source>Filter job list</source>
        <translation>Filtriraj popis poslova</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Osvježi</translation>
    </message>
    <message>
        <source>Refresh job list</source>
        <translation>Osvježi popis poslova</translation>
    </message>
    <message>
        <source>Any type</source>
        <translation>Bilo koja vrsta</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Sigurnosna kopija</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Vrati</translation>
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
        <source>Any status</source>
        <translation>Bilo koji status</translation>
    </message>
    <message>
        <source>Any error status</source>
        <translation>Bilo koji status pogreške</translation>
    </message>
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
        <source>Quota exceeded</source>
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
        <source>My device</source>
        <translation>Moj uređaj</translation>
    </message>
    <message>
        <source>Any device</source>
        <translation>Bilo koji uređaj</translation>
    </message>
    <message>
        <source>Any Protected Item</source>
        <translation>Bilo koja zaštićena stavka</translation>
    </message>
    <message>
        <source>Any Storage Vault</source>
        <translation>Bilo koje spremište</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserFrame</name>
    <message>
        <source>Frame</source>
        <translation>Okvir</translation>
    </message>
    <message>
        <source>Failed to retrieve job information.</source>
        <translation>Dohvaćanje podataka o poslovima nije uspjelo.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserModel</name>
    <message>
        <source>unknown</source>
        <translation>nepoznato</translation>
    </message>
    <message>
        <source>n/a</source>
        <translation>n/d</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Vrsta</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Protected Item</source>
        <translation>Zaštićena stavka</translation>
    </message>
    <message>
        <source>Storage Vault</source>
        <translation>Spremište</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Početak</translation>
    </message>
    <message>
        <source>Ended</source>
        <translation>Završetak</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Trajanje</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Datoteke</translation>
    </message>
    <message>
        <source>Directories</source>
        <translation>Mape</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Veličina</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Preneseno</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Preuzeto</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Verzija</translation>
    </message>
</context>
<context>
    <name>pellory::ProgressBarFrame</name>
    <message>
        <source>Operation</source>
        <translation>Operacija</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Trajanje:</translation>
    </message>
    <message>
        <source>ETA:</source>
        <translation>Preostalo:</translation>
    </message>
    <message>
        <source>Progress:</source>
        <translation>Napredak:</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>Brzina:</translation>
    </message>
    <message>
        <source>Transfer:</source>
        <translation>Prijenos:</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Zatvori</translation>
    </message>
    <message>
        <source>Logs...</source>
        <translation>Zapisnici...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Odustani</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Vrijeme</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Poruka</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Otkazivanje...</translation>
    </message>
    <message>
        <source>Couldn't cancel.</source>
        <translation>Otkazivanje nije uspjelo.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::ReportDataModel</name>
    <message>
        <source>Time</source>
        <translation>Vrijeme</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Poruka</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::ReportDialog</name>
    <message>
        <source>Report</source>
        <translation>Izvješće</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Spremi</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Spremi...</translation>
    </message>
    <message>
        <source>Copy to clipboard</source>
        <translation>Kopiraj u međuspremnik</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Osvježi</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Korisničko ime:</translation>
    </message>
    <message>
        <source>Account Name:</source>
        <translation>Naziv računa:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Vrsta:</translation>
    </message>
    <message>
        <source>Total Size:</source>
        <translation>Ukupna veličina:</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Files:</source>
        <translation>Datoteke:</translation>
    </message>
    <message>
        <source>Started:</source>
        <translation>Početak:</translation>
    </message>
    <message>
        <source>Directories:</source>
        <translation>Mape:</translation>
    </message>
    <message>
        <source>Stopped:</source>
        <translation>Završetak:</translation>
    </message>
    <message>
        <source>Uploaded:</source>
        <translation>Preneseno:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Trajanje:</translation>
    </message>
    <message>
        <source>Downloaded:</source>
        <translation>Preuzeto:</translation>
    </message>
    <message>
        <source>Protected Item:</source>
        <translation>Zaštićena stavka:</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>Uređaj:</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>Spremište:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Verzija:</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Putanja</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Veličina</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Izmijenjeno</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Datoteke</translation>
    </message>
    <message>
        <source>Failed to load detail for this job.</source>
        <translation>Učitavanje pojedinosti ovog posla nije uspjelo.</translation>
    </message>
    <message>
        <source>Username: %1</source>
        <translation>Korisničko ime: %1</translation>
    </message>
    <message>
        <source>Type: %1</source>
        <translation>Vrsta: %1</translation>
    </message>
    <message>
        <source>Status: %1</source>
        <translation>Status: %1</translation>
    </message>
    <message>
        <source>Started: %1</source>
        <translation>Početak: %1</translation>
    </message>
    <message>
        <source>Stopped: %1</source>
        <translation>Završetak: %1</translation>
    </message>
    <message>
        <source>Duration: %1</source>
        <translation>Trajanje: %1</translation>
    </message>
    <message>
        <source>Protected Item: %1</source>
        <translation>Zaštićena stavka: %1</translation>
    </message>
    <message>
        <source>Storage Vault: %1</source>
        <translation>Spremište: %1</translation>
    </message>
    <message>
        <source>Account Name: %1</source>
        <translation>Naziv računa: %1</translation>
    </message>
    <message>
        <source>Total Size: %1</source>
        <translation>Ukupna veličina: %1</translation>
    </message>
    <message>
        <source>Files: %1</source>
        <translation>Datoteke: %1</translation>
    </message>
    <message>
        <source>Directories: %1</source>
        <translation>Mape: %1</translation>
    </message>
    <message>
        <source>Uploaded: %1</source>
        <translation>Preneseno: %1</translation>
    </message>
    <message>
        <source>Downloaded: %1</source>
        <translation>Preuzeto: %1</translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation>Uređaj: %1</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Verzija: %1</translation>
    </message>
    <message>
        <source>Could not save the report to %1.</source>
        <translation>Izvješće nije moguće spremiti u %1.</translation>
    </message>
    <message>
        <source>Save report as...</source>
        <translation>Spremi izvješće kao...</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Tekstne datoteke (*.txt)</translation>
    </message>
    <message>
        <source>Report copied to clipboard.</source>
        <translation>Izvješće je kopirano u međuspremnik.</translation>
    </message>
    <message>
        <source>This snapshot is no longer in the Storage Vault: files were deleted from it later, and a new snapshot without them took its place, or the whole snapshot was deleted.</source>
        <translation>Ova snimka više nije u spremištu: kasnije su iz nje izbrisane datoteke i njezino je mjesto zauzela nova snimka bez njih, ili je izbrisana cijela snimka.</translation>
    </message>
    <message>
        <source>The snapshot that took its place holds the files that were kept.</source>
        <translation>Snimka koja je zauzela njezino mjesto sadrži zadržane datoteke.</translation>
    </message>
    <message>
        <source>Show Its Files</source>
        <translation>Prikaži njezine datoteke</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::SourceOverviewFrame</name>
    <message>
        <source>Frame</source>
        <translation>Okvir</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>Zadaci</translation>
    </message>
    <message>
        <source>Edit settings</source>
        <translation>Uredi postavke</translation>
    </message>
    <message>
        <source>Backup now</source>
        <translation>Sigurnosno kopiraj sada</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Povijest</translation>
    </message>
</context>
<context>
    <name>RegisterDeviceDialog</name>
    <message>
        <source>New Device</source>
        <translation>Novi uređaj</translation>
    </message>
    <message>
        <source>This new device must be registered into your backup account.

Enter a name for the new device:</source>
        <translation>Ovaj novi uređaj mora se registrirati u vašem računu za sigurnosne kopije.

Unesite naziv novog uređaja:</translation>
    </message>
    <message>
        <source>Device name</source>
        <translation>Naziv uređaja</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Registriraj se</translation>
    </message>
</context>
<context>
    <name>UserSettingsDialog</name>
    <message>
        <source>Unlock automatically at startup for %1 on this computer</source>
        <translation>Automatski otključaj pri pokretanju za %1 na ovom računalu</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Račun</translation>
    </message>
    <message>
        <source>Allow ## to browse file names</source>
        <translation>Dopusti da ## pregledava nazive datoteka</translation>
    </message>
    <message>
        <source>Change...</source>
        <translation>Promijeni...</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Prekini vezu</translation>
    </message>
    <message>
        <source>Receive backup reports</source>
        <translation>Primaj izvješća o sigurnosnom kopiranju</translation>
    </message>
    <message>
        <source>Email address:</source>
        <translation>Adresa e-pošte:</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Jezik:</translation>
    </message>
    <message>
        <source>Timezone:</source>
        <translation>Vremenska zona:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Korisničko ime:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Lozinka:</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Veza</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Poslužitelj:</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Postavke</translation>
    </message>
    <message>
        <source>Account Name:</source>
        <translation>Naziv računa:</translation>
    </message>
    <message>
        <source>Lock...</source>
        <translation>Zaključaj...</translation>
    </message>
    <message>
        <source>Allow ## to reset my password</source>
        <translation>Dopusti da ## poništi moju lozinku</translation>
    </message>
    <message>
        <source>Unlock automatically at startup</source>
        <translation>Automatski otključaj pri pokretanju</translation>
    </message>
    <message>
        <source>Allow %1 to reset my password</source>
        <translation>Dopusti da %1 poništi moju lozinku</translation>
    </message>
    <message>
        <source>Allow %1 to view file names</source>
        <translation>Dopusti da %1 vidi nazive datoteka</translation>
    </message>
    <message>
        <source>Couldn't change whether file names may be viewed.</source>
        <translation>Nije moguće promijeniti smiju li se nazivi datoteka pregledavati.</translation>
    </message>
    <message>
        <source>Couldn't change whether the application unlocks automatically.</source>
        <translation>Nije moguće promijeniti otključava li se aplikacija automatski.</translation>
    </message>
    <message>
        <source>Do you want to continue?</source>
        <translation>Želite li nastaviti?</translation>
    </message>
    <message>
        <source>Scheduled backups will no longer run in the background.</source>
        <translation>Zakazane sigurnosne kopije više se neće izvoditi u pozadini.</translation>
    </message>
    <message>
        <source>Scheduled backups will still run in the background.</source>
        <translation>Zakazane sigurnosne kopije i dalje će se izvoditi u pozadini.</translation>
    </message>
    <message>
        <source>This action will disconnect you from the server.</source>
        <translation>Ova radnja prekinut će vašu vezu s poslužiteljem.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>Ova radnja zaključat će aplikaciju pa će za njezino otvaranje biti potrebna vaša lozinka.</translation>
    </message>
</context>
<context>
    <name>HeldChangesBox</name>
    <message>
        <source>Some of your changes have not been saved to the server yet.</source>
        <translation>Neke vaše promjene još nisu spremljene na poslužitelj.</translation>
    </message>
    <message>
        <source>Send them now, keep them on this computer to be sent the next time you sign in to this account on this server, or discard them?</source>
        <translation>Poslati ih sada, zadržati ih na ovom računalu da se pošalju sljedeći put kada se prijavite na ovaj račun na ovom poslužitelju ili ih odbaciti?</translation>
    </message>
    <message>
        <source>They could not be sent.</source>
        <translation>Nije ih bilo moguće poslati.</translation>
    </message>
    <message>
        <source>Send now</source>
        <translation>Pošalji sada</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Zadrži</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Odbaci</translation>
    </message>
    <message>
        <source>Couldn't keep your changes on this computer.</source>
        <translation>Vaše promjene nije bilo moguće zadržati na ovom računalu.</translation>
    </message>
</context>
<context>
    <name>DashboardFrame</name>
    <message>
        <source>Quota</source>
        <translation>Kvota</translation>
    </message>
    <message>
        <source>News</source>
        <translation>Novosti</translation>
    </message>
    <message>
        <source>Couldn't load news</source>
        <translation>Novosti se ne mogu učitati</translation>
    </message>
    <message>
        <source>Want to protect more data?</source>
        <translation>Želite li zaštititi još podataka?</translation>
    </message>
    <message>
        <source>Add a new Protected Item</source>
        <translation>Dodaj novu zaštićenu stavku</translation>
    </message>
    <message>
        <source>Protecting %1 of %2 allowed</source>
        <translation>Štiti %1 od dopuštenih %2</translation>
    </message>
    <message>
        <source>Protecting %1 devices of %2 allowed</source>
        <translation>Štiti %1 uređaja od dopuštenih %2</translation>
    </message>
    <message>
        <source>Storing %1 of %2 allowed</source>
        <translation>Sprema %1 od dopuštenih %2</translation>
    </message>
    <message>
        <source>You have no Protected Items!
Get started by adding one</source>
        <translation>Nemate zaštićenih stavki!
Za početak dodajte jednu</translation>
    </message>
    <message>
        <source>Dashboard</source>
        <translation>Nadzorna ploča</translation>
    </message>
</context>
<context>
    <name>UserChangePasswordDialog</name>
    <message>
        <source>Change password</source>
        <translation>Promijeni lozinku</translation>
    </message>
    <message>
        <source>Current password is incorrect</source>
        <translation>Trenutna lozinka nije ispravna</translation>
    </message>
    <message>
        <source>Current password:</source>
        <translation>Trenutna lozinka:</translation>
    </message>
    <message>
        <source>Failed to change password.</source>
        <translation>Promjena lozinke nije uspjela.</translation>
    </message>
    <message>
        <source>New password must be at least 8 characters</source>
        <translation>Nova lozinka mora imati najmanje 8 znakova</translation>
    </message>
    <message>
        <source>New password:</source>
        <translation>Nova lozinka:</translation>
    </message>
    <message>
        <source>Re-enter password:</source>
        <translation>Ponovno unesite lozinku:</translation>
    </message>
    <message>
        <source>Re-entered password does not match</source>
        <translation>Ponovno unesena lozinka se ne podudara</translation>
    </message>
    <message>
        <source>The application will log out after changing password.</source>
        <translation>Aplikacija će se odjaviti nakon promjene lozinke.</translation>
    </message>
    <message>
        <source>Working, please wait...</source>
        <translation>U tijeku, pričekajte...</translation>
    </message>
</context>
</TS>
