<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en_US">
<context>
    <name>CommandWorker</name>
    <message>
        <source>Failed to launch helper binary: %1 (%2)</source>
        <translation>Impossible de lancer le programme auxiliaire : %1 (%2)</translation>
    </message>
</context>
<context>
    <name>ErrorDialog</name>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
</context>
<context>
    <name>QuarnQT</name>
    <message>
        <source>Couldn't find application component!</source>
        <translation>Un composant de l'application est introuvable !</translation>
    </message>
    <message>
        <source>Lost connection to local service.</source>
        <translation>Connexion au service local perdue.</translation>
    </message>
    <message>
        <source>Couldn't start the application again.</source>
        <translation>Impossible de redémarrer l'application.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>Cette action verrouille l'application : votre mot de passe sera demandé pour l'ouvrir.</translation>
    </message>
</context>
<context>
    <name>utilFormat</name>
    <message>
        <source>B</source>
        <translation>o</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>Ko</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>Mo</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>Go</translation>
    </message>
    <message>
        <source>TB</source>
        <translation>To</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Dimanche</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Lundi</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Mardi</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mercredi</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Jeudi</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Vendredi</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Samedi</translation>
    </message>
    <message>
        <source>%1st</source>
        <translation>%1e</translation>
    </message>
    <message>
        <source>%1nd</source>
        <translation>%1e</translation>
    </message>
    <message>
        <source>%1rd</source>
        <translation>%1e</translation>
    </message>
    <message>
        <source>%1th</source>
        <translation>%1e</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <translation>%1 à %2</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Hier</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 le %2</translation>
    </message>
    <message>
        <source>%1 in %2</source>
        <translation>%1 en %2</translation>
    </message>
    <message>
        <source>Today at %1</source>
        <translation>Aujourd'hui à %1</translation>
    </message>
    <message>
        <source>Yesterday at %1</source>
        <translation>Hier à %1</translation>
    </message>
</context>
<context>
    <name>ProfileManager</name>
    <message>
        <source>Malformed response from the server.</source>
        <translation>Réponse du serveur mal formée.</translation>
    </message>
    <message>
        <source>Username mismatch.</source>
        <translation>Le nom d'utilisateur ne correspond pas.</translation>
    </message>
    <message>
        <source>Failed to save changes to the server!</source>
        <translation>Impossible d'enregistrer les modifications sur le serveur !</translation>
    </message>
</context>
<context>
    <name>utilQuarn</name>
    <message>
        <source>Success</source>
        <translation>Réussi</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>En cours</translation>
    </message>
    <message>
        <source>Running (revived)</source>
        <translation>En cours (repris)</translation>
    </message>
    <message>
        <source>Timed out</source>
        <translation>Délai dépassé</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Quota Exceeded</source>
        <translation>Quota dépassé</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Manqué</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Annulé</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Ignoré</translation>
    </message>
    <message>
        <source>Abandoned</source>
        <translation>Abandonné</translation>
    </message>
    <message>
        <source>Unknown (%1)</source>
        <translation>Inconnu (%1)</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Sauvegarde</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restauration</translation>
    </message>
    <message>
        <source>Cleanup</source>
        <translation>Nettoyage</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Déverrouillage</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Suppression</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Mesure</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Mise à jour</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importation</translation>
    </message>
    <message>
        <source>Reindex</source>
        <translation>Réindexation</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Vérification</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Conserver toutes les sauvegardes pour toujours</translation>
    </message>
    <message>
        <source>New Storage Vault (%1)</source>
        <translation>Nouveau Storage Vault (%1)</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Toutes les heures</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Quotidien</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Hebdomadaire</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Mensuel</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Une seule fois</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Périodique</translation>
    </message>
    <message>
        <source>%1 minute(s) past the hour</source>
        <translation>%1 minute(s) après l'heure</translation>
    </message>
    <message>
        <source>Every %1 at %2:%3</source>
        <translation>Chaque %1 à %2:%3</translation>
    </message>
    <message>
        <source>Every month, on the %1 at %2:%3</source>
        <translation>Chaque mois, le %1 à %2:%3</translation>
    </message>
    <message>
        <source>Every %1</source>
        <translation>Toutes les %1</translation>
    </message>
    <message>
        <source>offset by %1</source>
        <translation>décalé de %1</translation>
    </message>
    <message>
        <source>New Schedule (%1)</source>
        <translation>Nouvelle planification (%1)</translation>
    </message>
</context>
<context>
    <name>CommandEditor</name>
    <message>
        <source>Frame</source>
        <translation>Cadre</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Exécuter</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Commande</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Avant</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Après</translation>
    </message>
</context>
<context>
    <name>PrePostCommandEditorDialog</name>
    <message>
        <source>Command</source>
        <translation>Commande</translation>
    </message>
    <message>
        <source>Run at:</source>
        <translation>Exécuter :</translation>
    </message>
    <message>
        <source>Before task</source>
        <translation>Avant la tâche</translation>
    </message>
    <message>
        <source>After task</source>
        <translation>Après la tâche</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>Commande :</translation>
    </message>
</context>
<context>
    <name>BackupJobAdvancedOptionsWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>Skip if already running</source>
        <translation>Ignorer si déjà en cours</translation>
    </message>
    <message>
        <source>Skip this scheduled backup job if another backup job is already running for the same Protected Item and Storage Vault.</source>
        <translation>Ignorer cette sauvegarde planifiée si une autre sauvegarde est déjà en cours pour le même Protected Item et le même Storage Vault.</translation>
    </message>
    <message>
        <source>Cancel if still running after:</source>
        <translation>Annuler si toujours en cours après :</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Heures</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minutes</translation>
    </message>
    <message>
        <source>Limit Storage Vault speed:</source>
        <translation>Limiter la vitesse du Storage Vault :</translation>
    </message>
    <message>
        <source> MB/s</source>
        <translation> Mo/s</translation>
    </message>
    <message>
        <source>Limit backup to use only 1 disk thread</source>
        <translation>Limiter la sauvegarde à 1 fil de disque</translation>
    </message>
    <message>
        <source>Prefer temporary files instead of RAM (slower)</source>
        <translation>Préférer les fichiers temporaires à la RAM (plus lent)</translation>
    </message>
    <message>
        <source>Allow backup of zero files to succeed</source>
        <translation>Considérer réussie une sauvegarde sans fichier</translation>
    </message>
</context>
<context>
    <name>ScheduleEditorDialog</name>
    <message>
        <source>Schedule</source>
        <translation>Planification</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Toutes les heures</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Quotidien</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Hebdomadaire</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Mensuel</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Une seule fois</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Périodique</translation>
    </message>
    <message>
        <source>Minutes past hour:</source>
        <translation>Minutes après l'heure :</translation>
    </message>
    <message>
        <source>Hour:</source>
        <translation>Heure :</translation>
    </message>
    <message>
        <source>Day of week:</source>
        <translation>Jour de la semaine :</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>Dim</translation>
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
        <translation>Jeu</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Ven</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Sam</translation>
    </message>
    <message>
        <source>Day of month:</source>
        <translation>Jour du mois :</translation>
    </message>
    <message>
        <source>Date (once only):</source>
        <translation>Date (une seule fois) :</translation>
    </message>
    <message>
        <source>Frequency:</source>
        <translation>Fréquence :</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>Décalage :</translation>
    </message>
    <message>
        <source> minute(s)</source>
        <translation> minute(s)</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Prochaine</translation>
    </message>
    <message>
        <source>none</source>
        <translation>aucune</translation>
    </message>
</context>
<context>
    <name>BackupRuleEditorDialog</name>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Heure</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Commande</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nom :</translation>
    </message>
    <message>
        <source>Protected Item:</source>
        <translation>Protected Item :</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>Storage Vault :</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Also run:</source>
        <translation>Exécuter aussi :</translation>
    </message>
    <message>
        <source>When PC starts</source>
        <translation>Au démarrage du PC</translation>
    </message>
    <message>
        <source>When PC starts, if the last job was Missed</source>
        <translation>Au démarrage du PC, si la dernière tâche a été manquée</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>inconnu</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Planification</translation>
    </message>
</context>
<context>
    <name>RetentionRangeEditor</name>
    <message>
        <source>Retention Range</source>
        <translation>Plage de rétention</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Plage</translation>
    </message>
    <message>
        <source>Last [...] backups</source>
        <translation>[...] dernières sauvegardes</translation>
    </message>
    <message>
        <source>All backups in the last [...]</source>
        <translation>Toutes les sauvegardes des [...] derniers</translation>
    </message>
    <message>
        <source>All backups newer than a specific date</source>
        <translation>Toutes les sauvegardes après une date donnée</translation>
    </message>
    <message>
        <source>One backup each day, for the last [...] days</source>
        <translation>Une sauvegarde par jour, pour les [...] derniers jours</translation>
    </message>
    <message>
        <source>One backup each week, for the last [...] weeks</source>
        <translation>Une sauvegarde par semaine, pour les [...] dernières semaines</translation>
    </message>
    <message>
        <source>One backup each month, for the last [...] months</source>
        <translation>Une sauvegarde par mois, pour les [...] derniers mois</translation>
    </message>
    <message>
        <source>Backups:</source>
        <translation>Sauvegardes :</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Date :</translation>
    </message>
    <message>
        <source>Days:</source>
        <translation>Jours :</translation>
    </message>
    <message>
        <source>Weeks:</source>
        <translation>Semaines :</translation>
    </message>
    <message>
        <source>every</source>
        <translation>chaque</translation>
    </message>
    <message>
        <source>Months:</source>
        <translation>Mois :</translation>
    </message>
    <message>
        <source>on day</source>
        <translation>le jour</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>dimanche</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>lundi</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>mardi</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>mercredi</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>jeudi</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>vendredi</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>samedi</translation>
    </message>
</context>
<context>
    <name>RetentionPolicyEditor</name>
    <message>
        <source>Retention Policy</source>
        <translation>Politique de rétention</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Rétention</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Conserver toutes les sauvegardes indéfiniment</translation>
    </message>
    <message>
        <source>Only keep...</source>
        <translation>Conserver seulement...</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Plage</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>Sign in</source>
        <translation>Se connecter</translation>
    </message>
</context>
<context>
    <name>BackgroundedTrayIcon</name>
    <message>
        <source>Logged in as %1</source>
        <translation>Connecté en tant que %1</translation>
    </message>
    <message>
        <source>Not logged in</source>
        <translation>Non connecté</translation>
    </message>
    <message>
        <source>Show interface...</source>
        <translation>Afficher l'interface...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
</context>
<context>
    <name>ProgressBarModel</name>
    <message>
        <source>Starting...</source>
        <translation>Démarrage...</translation>
    </message>
    <message>
        <source>[%1] Item %2 (%3) of %4 (%5)</source>
        <translation>[%1] Élément %2 (%3) sur %4 (%5)</translation>
    </message>
    <message>
        <source>%1 error(s)</source>
        <translation>%1 erreur(s)</translation>
    </message>
    <message>
        <source>Item %1 (%2)</source>
        <translation>Élément %1 (%2)</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Annulation...</translation>
    </message>
    <message>
        <source>Working...</source>
        <translation>En cours...</translation>
    </message>
    <message>
        <source>Failed (exit code %1)</source>
        <translation>Échec (code de sortie %1)</translation>
    </message>
</context>
<context>
    <name>SourceEditorDialog</name>
    <message>
        <source>Protected Item</source>
        <translation>Élément protégé</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Éléments</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Commandes</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Planification</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Rétention</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nom :</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Type :</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Storage Vault</source>
        <translation>Coffre de stockage</translation>
    </message>
    <message>
        <source>Policy</source>
        <translation>Stratégie</translation>
    </message>
    <message>
        <source>Revert to default</source>
        <translation>Revenir à la valeur par défaut</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Modifier...</translation>
    </message>
    <message>
        <source>Any custom Retention policies will override the default policy for the Storage Vault.</source>
        <translation>Les stratégies de rétention personnalisées remplacent la stratégie par défaut du coffre de stockage.</translation>
    </message>
    <message>
        <source>Couldn't load this Protected Item.</source>
        <translation>Impossible de charger cet élément protégé.</translation>
    </message>
    <message>
        <source>Unrecognized Protected Item type '%1'</source>
        <translation>Type d'élément protégé inconnu '%1'</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>inconnu</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(par défaut)</translation>
    </message>
</context>
<context>
    <name>FileEngineFrame</name>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Chemin</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Options :</translation>
    </message>
    <message>
        <source>Take filesystem snapshot</source>
        <translation>Prendre un instantané du système de fichiers</translation>
    </message>
    <message>
        <source>Always re-scan unchanged files</source>
        <translation>Toujours réanalyser les fichiers inchangés</translation>
    </message>
    <message>
        <source>I confirm EFS keys are exported</source>
        <translation>Je confirme que les clés EFS sont exportées</translation>
    </message>
    <message>
        <source>Choose items...</source>
        <translation>Choisir des éléments...</translation>
    </message>
    <message>
        <source>Add single file...</source>
        <translation>Ajouter un fichier...</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Exclure...</translation>
    </message>
    <message>
        <source>Add single folder...</source>
        <translation>Ajouter un dossier...</translation>
    </message>
    <message>
        <source>Log in to network share</source>
        <translation>Se connecter au partage réseau</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Inclure</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Exclure</translation>
    </message>
    <message>
        <source>Exclude regex</source>
        <translation>Exclure (expression régulière)</translation>
    </message>
    <message>
        <source>Network credentials</source>
        <translation>Identifiants réseau</translation>
    </message>
    <message>
        <source>Log in to %1 as user '%2'</source>
        <translation>Se connecter à %1 en tant que '%2'</translation>
    </message>
</context>
<context>
    <name>TreeFileFolderPicker</name>
    <message>
        <source>Select...</source>
        <translation>Sélectionner...</translation>
    </message>
    <message>
        <source>Select files and folders to back up:</source>
        <translation>Sélectionnez les fichiers et dossiers à sauvegarder :</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Browse UNC path</source>
        <translation>Parcourir un chemin UNC</translation>
    </message>
    <message>
        <source>Show hidden files</source>
        <translation>Afficher les fichiers cachés</translation>
    </message>
    <message>
        <source>Calculating size...</source>
        <translation>Calcul de la taille...</translation>
    </message>
    <message>
        <source>Approximately %1</source>
        <translation>Environ %1</translation>
    </message>
    <message>
        <source>Under %1</source>
        <translation>Moins de %1</translation>
    </message>
    <message>
        <source>Over %1</source>
        <translation>Plus de %1</translation>
    </message>
    <message>
        <source>Enter path:</source>
        <translation>Saisissez le chemin :</translation>
    </message>
</context>
<context>
    <name>WinSmbCredentialsDialog</name>
    <message>
        <source>Network</source>
        <translation>Réseau</translation>
    </message>
    <message>
        <source>Network share:</source>
        <translation>Partage réseau :</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Nom d'utilisateur :</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
</context>
<context>
    <name>FileItemEditorDialog</name>
    <message>
        <source>Exclude</source>
        <translation>Exclure</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Exclure...</translation>
    </message>
    <message>
        <source>Regular expression</source>
        <translation>Expression régulière</translation>
    </message>
</context>
<context>
    <name>StdoutEngineFrame</name>
    <message>
        <source>Command:</source>
        <translation>Commande :</translation>
    </message>
    <message>
        <source>Working directory:</source>
        <translation>Répertoire de travail :</translation>
    </message>
    <message>
        <source>Save as:</source>
        <translation>Enregistrer sous :</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(par défaut)</translation>
    </message>
</context>
<context>
    <name>SystemStateEngineFrame</name>
    <message>
        <source>Spool volume:</source>
        <translation>Volume de spool :</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>Par défaut (C:\)</translation>
    </message>
</context>
<context>
    <name>WindowsSystemEngineFrame</name>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Valeur</translation>
    </message>
    <message>
        <source>Spool volume:</source>
        <translation>Volume de spool :</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>Par défaut (C:\)</translation>
    </message>
    <message>
        <source>Add Volume...</source>
        <translation>Ajouter un volume...</translation>
    </message>
    <message>
        <source>Add all critical volumes</source>
        <translation>Ajouter tous les volumes critiques</translation>
    </message>
    <message>
        <source>Volume %1</source>
        <translation>Volume %1</translation>
    </message>
    <message>
        <source>Enter volume:</source>
        <translation>Saisissez le volume :</translation>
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
