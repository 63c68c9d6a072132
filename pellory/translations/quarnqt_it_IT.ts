<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT" sourcelanguage="en_US">
<context>
    <name>CommandWorker</name>
    <message>
        <source>Failed to launch helper binary: %1 (%2)</source>
        <translation>Impossibile avviare il programma ausiliario: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>ErrorDialog</name>
    <message>
        <source>Error</source>
        <translation>Errore</translation>
    </message>
</context>
<context>
    <name>QuarnQT</name>
    <message>
        <source>Couldn't find application component!</source>
        <translation>Impossibile trovare un componente dell'applicazione!</translation>
    </message>
    <message>
        <source>Lost connection to local service.</source>
        <translation>Connessione al servizio locale persa.</translation>
    </message>
    <message>
        <source>Couldn't start the application again.</source>
        <translation>Impossibile riavviare l'applicazione.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>Questa azione blocca l'applicazione: per aprirla servirà la password.</translation>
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
        <translation>Domenica</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Lunedì</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Martedì</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mercoledì</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Giovedì</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Venerdì</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Sabato</translation>
    </message>
    <message>
        <source>%1st</source>
        <translation>%1°</translation>
    </message>
    <message>
        <source>%1nd</source>
        <translation>%1°</translation>
    </message>
    <message>
        <source>%1rd</source>
        <translation>%1°</translation>
    </message>
    <message>
        <source>%1th</source>
        <translation>%1°</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <translation>%1 alle %2</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Ieri</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 il %2</translation>
    </message>
    <message>
        <source>%1 in %2</source>
        <translation>%1 nel %2</translation>
    </message>
    <message>
        <source>Today at %1</source>
        <translation>Oggi alle %1</translation>
    </message>
    <message>
        <source>Yesterday at %1</source>
        <translation>Ieri alle %1</translation>
    </message>
</context>
<context>
    <name>ProfileManager</name>
    <message>
        <source>Malformed response from the server.</source>
        <translation>Risposta del server non valida.</translation>
    </message>
    <message>
        <source>Username mismatch.</source>
        <translation>Il nome utente non corrisponde.</translation>
    </message>
    <message>
        <source>Failed to save changes to the server!</source>
        <translation>Impossibile salvare le modifiche sul server!</translation>
    </message>
</context>
<context>
    <name>utilQuarn</name>
    <message>
        <source>Success</source>
        <translation>Riuscito</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>In esecuzione</translation>
    </message>
    <message>
        <source>Running (revived)</source>
        <translation>In esecuzione (ripreso)</translation>
    </message>
    <message>
        <source>Timed out</source>
        <translation>Tempo scaduto</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avviso</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Errore</translation>
    </message>
    <message>
        <source>Quota Exceeded</source>
        <translation>Quota superata</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Mancato</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Annullato</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Saltato</translation>
    </message>
    <message>
        <source>Abandoned</source>
        <translation>Abbandonato</translation>
    </message>
    <message>
        <source>Unknown (%1)</source>
        <translation>Sconosciuto (%1)</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Ripristino</translation>
    </message>
    <message>
        <source>Cleanup</source>
        <translation>Pulizia</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Sblocco</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminazione</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Misurazione</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aggiornamento</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importazione</translation>
    </message>
    <message>
        <source>Reindex</source>
        <translation>Reindicizzazione</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Verifica</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Conserva tutti i backup per sempre</translation>
    </message>
    <message>
        <source>New Storage Vault (%1)</source>
        <translation>Nuovo Storage Vault (%1)</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Ogni ora</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Giornaliero</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Settimanale</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Mensile</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Una sola volta</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Periodico</translation>
    </message>
    <message>
        <source>%1 minute(s) past the hour</source>
        <translation>%1 minuto/i dopo l'ora</translation>
    </message>
    <message>
        <source>Every %1 at %2:%3</source>
        <translation>Ogni %1 alle %2:%3</translation>
    </message>
    <message>
        <source>Every month, on the %1 at %2:%3</source>
        <translation>Ogni mese, il %1 alle %2:%3</translation>
    </message>
    <message>
        <source>Every %1</source>
        <translation>Ogni %1</translation>
    </message>
    <message>
        <source>offset by %1</source>
        <translation>scostato di %1</translation>
    </message>
    <message>
        <source>New Schedule (%1)</source>
        <translation>Nuova pianificazione (%1)</translation>
    </message>
</context>
<context>
    <name>CommandEditor</name>
    <message>
        <source>Frame</source>
        <translation>Riquadro</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Esegui</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Comando</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Prima</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Dopo</translation>
    </message>
</context>
<context>
    <name>PrePostCommandEditorDialog</name>
    <message>
        <source>Command</source>
        <translation>Comando</translation>
    </message>
    <message>
        <source>Run at:</source>
        <translation>Esegui:</translation>
    </message>
    <message>
        <source>Before task</source>
        <translation>Prima dell'attività</translation>
    </message>
    <message>
        <source>After task</source>
        <translation>Dopo l'attività</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>Comando:</translation>
    </message>
</context>
<context>
    <name>BackupJobAdvancedOptionsWidget</name>
    <message>
        <source>Form</source>
        <translation>Modulo</translation>
    </message>
    <message>
        <source>Skip if already running</source>
        <translation>Salta se già in esecuzione</translation>
    </message>
    <message>
        <source>Skip this scheduled backup job if another backup job is already running for the same Protected Item and Storage Vault.</source>
        <translation>Salta questo backup pianificato se un altro backup è già in esecuzione per lo stesso Protected Item e Storage Vault.</translation>
    </message>
    <message>
        <source>Cancel if still running after:</source>
        <translation>Annulla se ancora in esecuzione dopo:</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Ore</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minuti</translation>
    </message>
    <message>
        <source>Limit Storage Vault speed:</source>
        <translation>Limita la velocità dello Storage Vault:</translation>
    </message>
    <message>
        <source> MB/s</source>
        <translation> MB/s</translation>
    </message>
    <message>
        <source>Limit backup to use only 1 disk thread</source>
        <translation>Limita il backup a 1 thread del disco</translation>
    </message>
    <message>
        <source>Prefer temporary files instead of RAM (slower)</source>
        <translation>Preferisci file temporanei alla RAM (più lento)</translation>
    </message>
    <message>
        <source>Allow backup of zero files to succeed</source>
        <translation>Consenti il successo di un backup senza file</translation>
    </message>
</context>
<context>
    <name>ScheduleEditorDialog</name>
    <message>
        <source>Schedule</source>
        <translation>Pianificazione</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Ogni ora</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Giornaliero</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Settimanale</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Mensile</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Una sola volta</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Periodico</translation>
    </message>
    <message>
        <source>Minutes past hour:</source>
        <translation>Minuti dopo l'ora:</translation>
    </message>
    <message>
        <source>Hour:</source>
        <translation>Ora:</translation>
    </message>
    <message>
        <source>Day of week:</source>
        <translation>Giorno della settimana:</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>Dom</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>Lun</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>Mar</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>Mer</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>Gio</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Ven</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Sab</translation>
    </message>
    <message>
        <source>Day of month:</source>
        <translation>Giorno del mese:</translation>
    </message>
    <message>
        <source>Date (once only):</source>
        <translation>Data (una sola volta):</translation>
    </message>
    <message>
        <source>Frequency:</source>
        <translation>Frequenza:</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>Scostamento:</translation>
    </message>
    <message>
        <source> minute(s)</source>
        <translation> minuto/i</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Prossima</translation>
    </message>
    <message>
        <source>none</source>
        <translation>nessuna</translation>
    </message>
</context>
<context>
    <name>BackupRuleEditorDialog</name>
    <message>
        <source>General</source>
        <translation>Generale</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Orario</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Comando</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nome:</translation>
    </message>
    <message>
        <source>Protected Item:</source>
        <translation>Protected Item:</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>Storage Vault:</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Descrizione</translation>
    </message>
    <message>
        <source>Also run:</source>
        <translation>Esegui anche:</translation>
    </message>
    <message>
        <source>When PC starts</source>
        <translation>All'avvio del PC</translation>
    </message>
    <message>
        <source>When PC starts, if the last job was Missed</source>
        <translation>All'avvio del PC, se l'ultimo processo è stato saltato</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>sconosciuto</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Pianificazione</translation>
    </message>
</context>
<context>
    <name>RetentionRangeEditor</name>
    <message>
        <source>Retention Range</source>
        <translation>Intervallo di conservazione</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Intervallo</translation>
    </message>
    <message>
        <source>Last [...] backups</source>
        <translation>Ultimi [...] backup</translation>
    </message>
    <message>
        <source>All backups in the last [...]</source>
        <translation>Tutti i backup degli ultimi [...]</translation>
    </message>
    <message>
        <source>All backups newer than a specific date</source>
        <translation>Tutti i backup successivi a una data</translation>
    </message>
    <message>
        <source>One backup each day, for the last [...] days</source>
        <translation>Un backup al giorno, per gli ultimi [...] giorni</translation>
    </message>
    <message>
        <source>One backup each week, for the last [...] weeks</source>
        <translation>Un backup a settimana, per le ultime [...] settimane</translation>
    </message>
    <message>
        <source>One backup each month, for the last [...] months</source>
        <translation>Un backup al mese, per gli ultimi [...] mesi</translation>
    </message>
    <message>
        <source>Backups:</source>
        <translation>Backup:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Data:</translation>
    </message>
    <message>
        <source>Days:</source>
        <translation>Giorni:</translation>
    </message>
    <message>
        <source>Weeks:</source>
        <translation>Settimane:</translation>
    </message>
    <message>
        <source>every</source>
        <translation>ogni</translation>
    </message>
    <message>
        <source>Months:</source>
        <translation>Mesi:</translation>
    </message>
    <message>
        <source>on day</source>
        <translation>il giorno</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>domenica</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>lunedì</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>martedì</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>mercoledì</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>giovedì</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>venerdì</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>sabato</translation>
    </message>
</context>
<context>
    <name>RetentionPolicyEditor</name>
    <message>
        <source>Retention Policy</source>
        <translation>Criterio di conservazione</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Conservazione</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Conserva tutti i backup per sempre</translation>
    </message>
    <message>
        <source>Only keep...</source>
        <translation>Conserva solo...</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Intervallo</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>Sign in</source>
        <translation>Accedi</translation>
    </message>
</context>
<context>
    <name>BackgroundedTrayIcon</name>
    <message>
        <source>Logged in as %1</source>
        <translation>Accesso effettuato come %1</translation>
    </message>
    <message>
        <source>Not logged in</source>
        <translation>Accesso non effettuato</translation>
    </message>
    <message>
        <source>Show interface...</source>
        <translation>Mostra interfaccia...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Esci</translation>
    </message>
</context>
<context>
    <name>ProgressBarModel</name>
    <message>
        <source>Starting...</source>
        <translation>Avvio...</translation>
    </message>
    <message>
        <source>[%1] Item %2 (%3) of %4 (%5)</source>
        <translation>[%1] Elemento %2 (%3) di %4 (%5)</translation>
    </message>
    <message>
        <source>%1 error(s)</source>
        <translation>%1 errore/i</translation>
    </message>
    <message>
        <source>Item %1 (%2)</source>
        <translation>Elemento %1 (%2)</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Annullamento...</translation>
    </message>
    <message>
        <source>Working...</source>
        <translation>In corso...</translation>
    </message>
    <message>
        <source>Failed (exit code %1)</source>
        <translation>Non riuscito (codice di uscita %1)</translation>
    </message>
</context>
<context>
    <name>SourceEditorDialog</name>
    <message>
        <source>Protected Item</source>
        <translation>Elemento protetto</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Generale</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Elementi</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Comandi</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Pianificazione</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Conservazione</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nome:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Tipo:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Storage Vault</source>
        <translation>Archivio</translation>
    </message>
    <message>
        <source>Policy</source>
        <translation>Criterio</translation>
    </message>
    <message>
        <source>Revert to default</source>
        <translation>Ripristina predefinito</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Modifica...</translation>
    </message>
    <message>
        <source>Any custom Retention policies will override the default policy for the Storage Vault.</source>
        <translation>I criteri di conservazione personalizzati sostituiscono il criterio predefinito dell'archivio.</translation>
    </message>
    <message>
        <source>Couldn't load this Protected Item.</source>
        <translation>Impossibile caricare questo elemento protetto.</translation>
    </message>
    <message>
        <source>Unrecognized Protected Item type '%1'</source>
        <translation>Tipo di elemento protetto non riconosciuto '%1'</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>sconosciuto</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(predefinito)</translation>
    </message>
</context>
<context>
    <name>FileEngineFrame</name>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Percorso</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Opzioni:</translation>
    </message>
    <message>
        <source>Take filesystem snapshot</source>
        <translation>Crea snapshot del file system</translation>
    </message>
    <message>
        <source>Always re-scan unchanged files</source>
        <translation>Rianalizza sempre i file non modificati</translation>
    </message>
    <message>
        <source>I confirm EFS keys are exported</source>
        <translation>Confermo che le chiavi EFS sono esportate</translation>
    </message>
    <message>
        <source>Choose items...</source>
        <translation>Scegli elementi...</translation>
    </message>
    <message>
        <source>Add single file...</source>
        <translation>Aggiungi singolo file...</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Escludi...</translation>
    </message>
    <message>
        <source>Add single folder...</source>
        <translation>Aggiungi singola cartella...</translation>
    </message>
    <message>
        <source>Log in to network share</source>
        <translation>Accedi alla condivisione di rete</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Includi</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Escludi</translation>
    </message>
    <message>
        <source>Exclude regex</source>
        <translation>Escludi (espressione regolare)</translation>
    </message>
    <message>
        <source>Network credentials</source>
        <translation>Credenziali di rete</translation>
    </message>
    <message>
        <source>Log in to %1 as user '%2'</source>
        <translation>Accedi a %1 come utente '%2'</translation>
    </message>
</context>
<context>
    <name>TreeFileFolderPicker</name>
    <message>
        <source>Select...</source>
        <translation>Seleziona...</translation>
    </message>
    <message>
        <source>Select files and folders to back up:</source>
        <translation>Seleziona file e cartelle da salvare:</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Opzioni</translation>
    </message>
    <message>
        <source>Browse UNC path</source>
        <translation>Sfoglia percorso UNC</translation>
    </message>
    <message>
        <source>Show hidden files</source>
        <translation>Mostra file nascosti</translation>
    </message>
    <message>
        <source>Calculating size...</source>
        <translation>Calcolo della dimensione...</translation>
    </message>
    <message>
        <source>Approximately %1</source>
        <translation>Circa %1</translation>
    </message>
    <message>
        <source>Under %1</source>
        <translation>Meno di %1</translation>
    </message>
    <message>
        <source>Over %1</source>
        <translation>Oltre %1</translation>
    </message>
    <message>
        <source>Enter path:</source>
        <translation>Inserisci il percorso:</translation>
    </message>
</context>
<context>
    <name>WinSmbCredentialsDialog</name>
    <message>
        <source>Network</source>
        <translation>Rete</translation>
    </message>
    <message>
        <source>Network share:</source>
        <translation>Condivisione di rete:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Nome utente:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reimposta</translation>
    </message>
</context>
<context>
    <name>FileItemEditorDialog</name>
    <message>
        <source>Exclude</source>
        <translation>Escludi</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Escludi...</translation>
    </message>
    <message>
        <source>Regular expression</source>
        <translation>Espressione regolare</translation>
    </message>
</context>
<context>
    <name>StdoutEngineFrame</name>
    <message>
        <source>Command:</source>
        <translation>Comando:</translation>
    </message>
    <message>
        <source>Working directory:</source>
        <translation>Cartella di lavoro:</translation>
    </message>
    <message>
        <source>Save as:</source>
        <translation>Salva come:</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(predefinito)</translation>
    </message>
</context>
<context>
    <name>SystemStateEngineFrame</name>
    <message>
        <source>Spool volume:</source>
        <translation>Volume di spool:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>Predefinito (C:\)</translation>
    </message>
</context>
<context>
    <name>WindowsSystemEngineFrame</name>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Valore</translation>
    </message>
    <message>
        <source>Spool volume:</source>
        <translation>Volume di spool:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>Predefinito (C:\)</translation>
    </message>
    <message>
        <source>Add Volume...</source>
        <translation>Aggiungi volume...</translation>
    </message>
    <message>
        <source>Add all critical volumes</source>
        <translation>Aggiungi tutti i volumi critici</translation>
    </message>
    <message>
        <source>Volume %1</source>
        <translation>Volume %1</translation>
    </message>
    <message>
        <source>Enter volume:</source>
        <translation>Inserisci il volume:</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Not yet run</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>No schedule</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Next %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Uninitialized</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Storing %1 / %2</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Storing %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Logged in</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Protecting %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Couldn't save changes.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Your changes are kept on this computer. Retry now, or they are sent with the next save.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Saving changes...</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Refreshing details...</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>SourceOverviewFrame</name>
    <message>
        <source>Frame</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Tasks</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Edit settings</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Backup now</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>History</source>
        <translation type="unfinished" />
    </message>
</context>
</TS>
