<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="en_US">
<context>
    <name>IconButton</name>
    <message>
        <source>Add</source>
        <translation>Añadir</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Quitar</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
</context>
<context>
    <name>CommandWorker</name>
    <message>
        <source>Failed to launch helper binary: %1 (%2)</source>
        <translation>No se pudo iniciar el programa auxiliar: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>ErrorDialog</name>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>QuarnQT</name>
    <message>
        <source>Couldn't find application component!</source>
        <translation>¡No se encontró un componente de la aplicación!</translation>
    </message>
    <message>
        <source>Lost connection to local service.</source>
        <translation>Se perdió la conexión con el servicio local.</translation>
    </message>
    <message>
        <source>Couldn't start the application again.</source>
        <translation>No se pudo reiniciar la aplicación.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>Esta acción bloqueará la aplicación, de modo que se necesitará su contraseña para abrirla.</translation>
    </message>
    <message>
        <source>The local service did not answer in time.</source>
        <translation>El servicio local no respondió a tiempo.</translation>
    </message>
    <message>
        <source>No answer came within %1 seconds.</source>
        <translation>No llegó ninguna respuesta en %1 segundos.</translation>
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
        <translation>Domingo</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Lunes</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Martes</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Miércoles</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Jueves</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Viernes</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Sábado</translation>
    </message>
    <message>
        <source>%1st</source>
        <translation>%1.º</translation>
    </message>
    <message>
        <source>%1nd</source>
        <translation>%1.º</translation>
    </message>
    <message>
        <source>%1rd</source>
        <translation>%1.º</translation>
    </message>
    <message>
        <source>%1th</source>
        <translation>%1.º</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <translation>%1 a las %2</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Ayer</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 el %2</translation>
    </message>
    <message>
        <source>%1 in %2</source>
        <translation>%1 en %2</translation>
    </message>
    <message>
        <source>Today at %1</source>
        <translation>Hoy a las %1</translation>
    </message>
    <message>
        <source>Yesterday at %1</source>
        <translation>Ayer a las %1</translation>
    </message>
</context>
<context>
    <name>ProfileManager</name>
    <message>
        <source>Malformed response from the server.</source>
        <translation>Respuesta del servidor con formato incorrecto.</translation>
    </message>
    <message>
        <source>Username mismatch.</source>
        <translation>El nombre de usuario no coincide.</translation>
    </message>
    <message>
        <source>Failed to save changes to the server!</source>
        <translation>¡No se pudieron guardar los cambios en el servidor!</translation>
    </message>
    <message>
        <source>Storage Vault "%1"</source>
        <translation>Almacén "%1"</translation>
    </message>
    <message>
        <source>Protected Item "%1"</source>
        <translation>Elemento protegido "%1"</translation>
    </message>
    <message>
        <source>Account settings</source>
        <translation>Configuración de la cuenta</translation>
    </message>
    <message>
        <source>The server's current profile could not be fetched, so your changes were not sent.</source>
        <translation>No se pudo obtener el perfil actual del servidor, por lo que sus cambios no se enviaron.</translation>
    </message>
    <message>
        <source>The profile was changed elsewhere twice while your changes were being sent.</source>
        <translation>El perfil se modificó en otro lugar dos veces mientras se enviaban sus cambios.</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer; your rename was not saved.</source>
        <translation>%1 se eliminó en otro equipo; su cambio de nombre no se guardó.</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer; your changes to it were not saved.</source>
        <translation>%1 se eliminó en otro equipo; sus cambios no se guardaron.</translation>
    </message>
    <message>
        <source>%1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>%1 se cambió en otro equipo; se conservó ese cambio y el suyo no se guardó.</translation>
    </message>
    <message>
        <source>Your account settings were changed on another computer; that change was kept and yours was not saved.</source>
        <translation>La configuración de su cuenta se cambió en otro equipo; se conservó ese cambio y el suyo no se guardó.</translation>
    </message>
    <message>
        <source>Storage Vault "%1" was deleted on another computer; your schedule for it was not saved.</source>
        <translation>El almacén "%1" se eliminó en otro equipo; su programación para él no se guardó.</translation>
    </message>
    <message>
        <source>Your account settings</source>
        <translation>La configuración de su cuenta</translation>
    </message>
    <message>
        <source>The schedule of "%1" was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>La programación de "%1" se cambió en otro equipo; se conservó ese cambio y el suyo no se guardó.</translation>
    </message>
    <message>
        <source>A retention range of %1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Un intervalo de retención de %1 se cambió en otro equipo; se conservó ese cambio y el suyo no se guardó.</translation>
    </message>
    <message>
        <source>An e-mail address in your account settings was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Una dirección de correo electrónico de la configuración de su cuenta se cambió en otro equipo; se conservó ese cambio y el suyo no se guardó.</translation>
    </message>
    <message>
        <source>A command run before or after backups of %1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Un comando que se ejecuta antes o después de las copias de seguridad de %1 se cambió en otro equipo; se conservó ese cambio y el suyo no se guardó.</translation>
    </message>
    <message>
        <source>A time of the schedule "%1" that you removed was changed on another computer; it was kept as changed there.</source>
        <translation>Una hora de la programación «%1» que usted eliminó se cambió en otro equipo; se ha conservado tal como se cambió allí.</translation>
    </message>
    <message>
        <source>An entry of %1 that you removed was changed on another computer; it was kept as changed there.</source>
        <translation>Una entrada de %1 que usted eliminó se cambió en otro equipo; se ha conservado tal como se cambió allí.</translation>
    </message>
    <message>
        <source>An entry you removed from your account settings was changed on another computer; it was kept as changed there.</source>
        <translation>Una entrada que usted eliminó de la configuración de su cuenta se cambió en otro equipo; se ha conservado tal como se cambió allí.</translation>
    </message>
</context>
<context>
    <name>utilQuarn</name>
    <message>
        <source>Success</source>
        <translation>Correcto</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>En ejecución</translation>
    </message>
    <message>
        <source>Running (revived)</source>
        <translation>En ejecución (reanudado)</translation>
    </message>
    <message>
        <source>Timed out</source>
        <translation>Tiempo agotado</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Advertencia</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Quota Exceeded</source>
        <translation>Cuota superada</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Omitido por ausencia</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Cancelado</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Saltado</translation>
    </message>
    <message>
        <source>Abandoned</source>
        <translation>Abandonado</translation>
    </message>
    <message>
        <source>Unknown (%1)</source>
        <translation>Desconocido (%1)</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Copia de seguridad</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restauración</translation>
    </message>
    <message>
        <source>Cleanup</source>
        <translation>Limpieza</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Desbloqueo</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminación</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Medición</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Actualización</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importación</translation>
    </message>
    <message>
        <source>Reindex</source>
        <translation>Reindexación</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Verificación</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Conservar todas las copias para siempre</translation>
    </message>
    <message>
        <source>New Storage Vault (%1)</source>
        <translation>Nuevo almacén (%1)</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Cada hora</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Diario</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Semanal</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Mensual</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Solo una vez</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Periódico</translation>
    </message>
    <message>
        <source>%1 minute(s) past the hour</source>
        <translation>%1 minuto(s) después de la hora</translation>
    </message>
    <message>
        <source>Every %1 at %2:%3</source>
        <translation>Cada %1 a las %2:%3</translation>
    </message>
    <message>
        <source>Every month, on the %1 at %2:%3</source>
        <translation>Cada mes, el %1 a las %2:%3</translation>
    </message>
    <message>
        <source>Every %1</source>
        <translation>Cada %1</translation>
    </message>
    <message>
        <source>offset by %1</source>
        <translation>desfasado %1</translation>
    </message>
    <message>
        <source>New Schedule (%1)</source>
        <translation>Nueva programación (%1)</translation>
    </message>
    <message>
        <source>New Protected Item (%1)</source>
        <translation>Nuevo elemento protegido (%1)</translation>
    </message>
    <message>
        <source>The file name %1 holds a line break and cannot be selected; restore its folder instead.</source>
        <translation>El nombre de archivo %1 contiene un salto de línea y no se puede seleccionar; restaure su carpeta en su lugar.</translation>
    </message>
    <message>
        <source>The file name %1 holds a line break and cannot be selected for removal.</source>
        <translation>El nombre de archivo %1 contiene un salto de línea y no se puede seleccionar para eliminarlo.</translation>
    </message>
    <message>
        <source>The password holds a line break and cannot be passed on.</source>
        <translation>La contraseña contiene un salto de línea y no se puede transmitir.</translation>
    </message>
    <message>
        <source>%1 backup job(s)</source>
        <translation>%1 copia(s) de seguridad</translation>
    </message>
    <message>
        <source>Backup jobs since %1</source>
        <translation>Copias de seguridad desde %1</translation>
    </message>
    <message>
        <source>%1 day(s)</source>
        <translation>%1 día(s)</translation>
    </message>
    <message>
        <source>%1 week(s)</source>
        <translation>%1 semana(s)</translation>
    </message>
    <message>
        <source>%1 month(s)</source>
        <translation>%1 mes(es)</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(ninguno)</translation>
    </message>
    <message>
        <source>One backup daily, for the last %1 day(s)</source>
        <translation>Una copia diaria, durante los últimos %1 día(s)</translation>
    </message>
    <message>
        <source>One backup monthly on the %2, for the last %1 month(s)</source>
        <translation>Una copia mensual el día %2, durante los últimos %1 mes(es)</translation>
    </message>
    <message>
        <source>One backup weekly every %2, for the last %1 week(s)</source>
        <translation>Una copia semanal cada %2, durante las últimas %1 semana(s)</translation>
    </message>
    <message>
        <source>Keep nothing (WARNING)</source>
        <translation>No conservar nada (ADVERTENCIA)</translation>
    </message>
    <message>
        <source>Keep %1</source>
        <translation>Conservar: %1</translation>
    </message>
    <message>
        <source>Keep (%1 rules)</source>
        <translation>Conservar (%1 reglas)</translation>
    </message>
    <message>
        <source>Files and Folders</source>
        <translation>Archivos y carpetas</translation>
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
        <translation>Salida de programa</translation>
    </message>
    <message>
        <source>Windows Server System State</source>
        <translation>Estado del sistema de Windows Server</translation>
    </message>
    <message>
        <source>Windows System Backup</source>
        <translation>Copia de seguridad del sistema Windows</translation>
    </message>
    <message>
        <source>Application-Aware Writer</source>
        <translation>Escritor con reconocimiento de aplicaciones</translation>
    </message>
    <message>
        <source>Microsoft Hyper-V</source>
        <translation>Microsoft Hyper-V</translation>
    </message>
    <message>
        <source>Disk Image</source>
        <translation>Imagen de disco</translation>
    </message>
    <message>
        <source>Not saved yet</source>
        <translation>Aún no guardado</translation>
    </message>
    <message>
        <source>Your changes are not on the server yet: they are sent when it answers again.</source>
        <translation>Sus cambios aún no están en el servidor: se envían cuando vuelva a responder.</translation>
    </message>
</context>
<context>
    <name>CommandEditor</name>
    <message>
        <source>Frame</source>
        <translation>Marco</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Ejecutar</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Comando</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Antes</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Después</translation>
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
        <translation>Ejecutar:</translation>
    </message>
    <message>
        <source>Before task</source>
        <translation>Antes de la tarea</translation>
    </message>
    <message>
        <source>After task</source>
        <translation>Después de la tarea</translation>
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
        <translation>Formulario</translation>
    </message>
    <message>
        <source>Skip if already running</source>
        <translation>Omitir si ya se está ejecutando</translation>
    </message>
    <message>
        <source>Skip this scheduled backup job if another backup job is already running for the same Protected Item and Storage Vault.</source>
        <translation>Omitir esta copia programada si ya se está ejecutando otra copia para el mismo elemento protegido y el mismo almacén.</translation>
    </message>
    <message>
        <source>Cancel if still running after:</source>
        <translation>Cancelar si sigue en ejecución tras:</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Horas</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minutos</translation>
    </message>
    <message>
        <source>Limit Storage Vault speed:</source>
        <translation>Limitar la velocidad del almacén:</translation>
    </message>
    <message>
        <source> MB/s</source>
        <translation> MB/s</translation>
    </message>
    <message>
        <source>Limit backup to use only 1 disk thread</source>
        <translation>Limitar la copia a 1 hilo de disco</translation>
    </message>
    <message>
        <source>Prefer temporary files instead of RAM (slower)</source>
        <translation>Preferir archivos temporales en lugar de RAM (más lento)</translation>
    </message>
    <message>
        <source>Allow backup of zero files to succeed</source>
        <translation>Permitir que una copia sin archivos sea correcta</translation>
    </message>
</context>
<context>
    <name>ScheduleEditorDialog</name>
    <message>
        <source>Schedule</source>
        <translation>Programación</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Cada hora</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Diario</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Semanal</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Mensual</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Solo una vez</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Periódico</translation>
    </message>
    <message>
        <source>Minutes past hour:</source>
        <translation>Minutos después de la hora:</translation>
    </message>
    <message>
        <source>Hour:</source>
        <translation>Hora:</translation>
    </message>
    <message>
        <source>Day of week:</source>
        <translation>Día de la semana:</translation>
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
        <translation>Mié</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>Jue</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Vie</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Sáb</translation>
    </message>
    <message>
        <source>Day of month:</source>
        <translation>Día del mes:</translation>
    </message>
    <message>
        <source>Date (once only):</source>
        <translation>Fecha (solo una vez):</translation>
    </message>
    <message>
        <source>Frequency:</source>
        <translation>Frecuencia:</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>Desfase:</translation>
    </message>
    <message>
        <source> minute(s)</source>
        <translation> minuto(s)</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Siguiente</translation>
    </message>
    <message>
        <source>none</source>
        <translation>ninguna</translation>
    </message>
</context>
<context>
    <name>BackupRuleEditorDialog</name>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Hora</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Comando</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nombre:</translation>
    </message>
    <message>
        <source>Protected Item:</source>
        <translation>Elemento protegido:</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>Almacén:</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Descripción</translation>
    </message>
    <message>
        <source>Also run:</source>
        <translation>Ejecutar también:</translation>
    </message>
    <message>
        <source>When PC starts</source>
        <translation>Al iniciar el PC</translation>
    </message>
    <message>
        <source>When PC starts, if the last job was Missed</source>
        <translation>Al iniciar el PC, si se omitió la última tarea</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>desconocido</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Programación</translation>
    </message>
</context>
<context>
    <name>RetentionRangeEditor</name>
    <message>
        <source>Retention Range</source>
        <translation>Rango de retención</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Rango</translation>
    </message>
    <message>
        <source>Last [...] backups</source>
        <translation>Últimas [...] copias</translation>
    </message>
    <message>
        <source>All backups in the last [...]</source>
        <translation>Todas las copias de los últimos [...]</translation>
    </message>
    <message>
        <source>All backups newer than a specific date</source>
        <translation>Todas las copias posteriores a una fecha</translation>
    </message>
    <message>
        <source>One backup each day, for the last [...] days</source>
        <translation>Una copia por día, durante los últimos [...] días</translation>
    </message>
    <message>
        <source>One backup each week, for the last [...] weeks</source>
        <translation>Una copia por semana, durante las últimas [...] semanas</translation>
    </message>
    <message>
        <source>One backup each month, for the last [...] months</source>
        <translation>Una copia por mes, durante los últimos [...] meses</translation>
    </message>
    <message>
        <source>Backups:</source>
        <translation>Copias:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Fecha:</translation>
    </message>
    <message>
        <source>Days:</source>
        <translation>Días:</translation>
    </message>
    <message>
        <source>Weeks:</source>
        <translation>Semanas:</translation>
    </message>
    <message>
        <source>every</source>
        <translation>cada</translation>
    </message>
    <message>
        <source>Months:</source>
        <translation>Meses:</translation>
    </message>
    <message>
        <source>on day</source>
        <translation>el día</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>domingo</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>lunes</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>martes</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>miércoles</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>jueves</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>viernes</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>sábado</translation>
    </message>
    <message>
        <source>Choose at least one day, week or month.</source>
        <translation>Elija al menos un día, una semana o un mes.</translation>
    </message>
</context>
<context>
    <name>RetentionPolicyEditor</name>
    <message>
        <source>Retention Policy</source>
        <translation>Política de retención</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Retención</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Conservar todas las copias para siempre</translation>
    </message>
    <message>
        <source>Only keep...</source>
        <translation>Conservar solo...</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Rango</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>The server did not accept this user name and password.</source>
        <translation>El servidor no aceptó este nombre de usuario y esta contraseña.</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Iniciar sesión</translation>
    </message>
    <message>
        <source>Only an administrator of this computer can sign it in to another account.</source>
        <translation>Solo un administrador de este equipo puede iniciar sesión en él con otra cuenta.</translation>
    </message>
    <message>
        <source>Too many wrong passwords were tried from your account on this computer. Please try again in a few minutes.</source>
        <translation>Se han probado demasiadas contraseñas incorrectas desde su cuenta en este equipo. Vuelva a intentarlo dentro de unos minutos.</translation>
    </message>
    <message>
        <source>Since the update, each account of this computer chooses automatic unlocking for itself. To unlock automatically again, sign in and turn it on in your account settings.</source>
        <translation>Desde la actualización, cada cuenta de este equipo elige por sí misma el desbloqueo automático. Para volver a desbloquear automáticamente, inicie sesión y actívelo en la configuración de su cuenta.</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Nombre de usuario</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Servidor</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Registrarse</translation>
    </message>
    <message>
        <source>&amp;Sign in</source>
        <translation>&amp;Iniciar sesión</translation>
    </message>
    <message>
        <source>&amp;Signing in...</source>
        <translation>&amp;Iniciando sesión...</translation>
    </message>
    <message>
        <source>Show advanced options</source>
        <translation>Mostrar opciones avanzadas</translation>
    </message>
    <message>
        <source>Couldn't log in.</source>
        <translation>No se pudo iniciar sesión.</translation>
    </message>
    <message>
        <source>This computer was signed out. Sign in again to go on backing it up.</source>
        <translation>Se ha cerrado la sesión de este equipo. Vuelva a iniciar sesión para seguir haciendo copias de seguridad.</translation>
    </message>
</context>
<context>
    <name>BackgroundedTrayIcon</name>
    <message>
        <source>Logged in as %1</source>
        <translation>Sesión iniciada como %1</translation>
    </message>
    <message>
        <source>Not logged in</source>
        <translation>Sin sesión iniciada</translation>
    </message>
    <message>
        <source>Show interface...</source>
        <translation>Mostrar interfaz...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Your changes wait to be sent to the server.</source>
        <translation>Sus cambios esperan a ser enviados al servidor.</translation>
    </message>
</context>
<context>
    <name>ProgressBarModel</name>
    <message>
        <source>Starting...</source>
        <translation>Iniciando...</translation>
    </message>
    <message>
        <source>[%1] Item %2 (%3) of %4 (%5)</source>
        <translation>[%1] Elemento %2 (%3) de %4 (%5)</translation>
    </message>
    <message>
        <source>%1 error(s)</source>
        <translation>%1 error(es)</translation>
    </message>
    <message>
        <source>Item %1 (%2)</source>
        <translation>Elemento %1 (%2)</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Cancelando...</translation>
    </message>
    <message>
        <source>Working...</source>
        <translation>Trabajando...</translation>
    </message>
    <message>
        <source>Failed (exit code %1)</source>
        <translation>Error (código de salida %1)</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Cancelado</translation>
    </message>
    <message>
        <source>1 error</source>
        <translation>1 error</translation>
    </message>
    <message>
        <source>%1 errors</source>
        <translation>%1 errores</translation>
    </message>
    <message>
        <source>Sent %1, Received %2</source>
        <translation>Enviado %1, recibido %2</translation>
    </message>
</context>
<context>
    <name>SourceEditorDialog</name>
    <message>
        <source>Protected Item</source>
        <translation>Elemento protegido</translation>
    </message>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Elementos</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Comandos</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Programación</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Retención</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nombre:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Tipo:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Storage Vault</source>
        <translation>Almacén</translation>
    </message>
    <message>
        <source>Policy</source>
        <translation>Política</translation>
    </message>
    <message>
        <source>Revert to default</source>
        <translation>Volver al valor predeterminado</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Editar...</translation>
    </message>
    <message>
        <source>Any custom Retention policies will override the default policy for the Storage Vault.</source>
        <translation>Las políticas de retención personalizadas sustituyen la política predeterminada del almacén.</translation>
    </message>
    <message>
        <source>Couldn't load this Protected Item.</source>
        <translation>No se pudo cargar este elemento protegido.</translation>
    </message>
    <message>
        <source>Unrecognized Protected Item type '%1'</source>
        <translation>Tipo de elemento protegido no reconocido '%1'</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>desconocido</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(predeterminado)</translation>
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
        <translation>Ruta</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Opciones:</translation>
    </message>
    <message>
        <source>Take filesystem snapshot</source>
        <translation>Crear instantánea del sistema de archivos</translation>
    </message>
    <message>
        <source>Always re-scan unchanged files</source>
        <translation>Volver a examinar siempre los archivos sin cambios</translation>
    </message>
    <message>
        <source>I confirm EFS keys are exported</source>
        <translation>Confirmo que las claves EFS están exportadas</translation>
    </message>
    <message>
        <source>Choose items...</source>
        <translation>Elegir elementos...</translation>
    </message>
    <message>
        <source>Add single file...</source>
        <translation>Añadir un archivo...</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Excluir...</translation>
    </message>
    <message>
        <source>Add single folder...</source>
        <translation>Añadir una carpeta...</translation>
    </message>
    <message>
        <source>Log in to network share</source>
        <translation>Iniciar sesión en recurso compartido</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Incluir</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Excluir</translation>
    </message>
    <message>
        <source>Exclude regex</source>
        <translation>Excluir (expresión regular)</translation>
    </message>
    <message>
        <source>Network credentials</source>
        <translation>Credenciales de red</translation>
    </message>
    <message>
        <source>Log in to %1 as user '%2'</source>
        <translation>Iniciar sesión en %1 como usuario '%2'</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
</context>
<context>
    <name>TreeFileFolderPicker</name>
    <message>
        <source>Select...</source>
        <translation>Seleccionar...</translation>
    </message>
    <message>
        <source>Select files and folders to back up:</source>
        <translation>Seleccione los archivos y carpetas que desea respaldar:</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Opciones</translation>
    </message>
    <message>
        <source>Browse UNC path</source>
        <translation>Examinar ruta UNC</translation>
    </message>
    <message>
        <source>Show hidden files</source>
        <translation>Mostrar archivos ocultos</translation>
    </message>
    <message>
        <source>Calculating size...</source>
        <translation>Calculando el tamaño...</translation>
    </message>
    <message>
        <source>Approximately %1</source>
        <translation>Aproximadamente %1</translation>
    </message>
    <message>
        <source>Under %1</source>
        <translation>Menos de %1</translation>
    </message>
    <message>
        <source>Over %1</source>
        <translation>Más de %1</translation>
    </message>
    <message>
        <source>Enter path:</source>
        <translation>Introduzca la ruta:</translation>
    </message>
</context>
<context>
    <name>WinSmbCredentialsDialog</name>
    <message>
        <source>Network</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Network share:</source>
        <translation>Recurso compartido:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Usuario:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Contraseña:</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Restablecer</translation>
    </message>
</context>
<context>
    <name>FileItemEditorDialog</name>
    <message>
        <source>Exclude</source>
        <translation>Excluir</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Excluir...</translation>
    </message>
    <message>
        <source>Regular expression</source>
        <translation>Expresión regular</translation>
    </message>
    <message>
        <source>Enter a path or a pattern to exclude.</source>
        <translation>Introduzca una ruta o un patrón para excluir.</translation>
    </message>
    <message>
        <source>e.g.
- single-file.doc
- path/to/a/single-file.doc
- .cache
- /var/tmp
- *.avi
- download.r[0-9][0-9]</source>
        <translation>p. ej.
- archivo-unico.doc
- ruta/a/archivo-unico.doc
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
        <translation>Comando:</translation>
    </message>
    <message>
        <source>Working directory:</source>
        <translation>Directorio de trabajo:</translation>
    </message>
    <message>
        <source>Save as:</source>
        <translation>Guardar como:</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(predeterminado)</translation>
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
        <translation>Volumen de cola:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>Predeterminado (C:\)</translation>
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
        <translation>Valor</translation>
    </message>
    <message>
        <source>Spool volume:</source>
        <translation>Volumen de cola:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>Predeterminado (C:\)</translation>
    </message>
    <message>
        <source>Add Volume...</source>
        <translation>Añadir volumen...</translation>
    </message>
    <message>
        <source>Add all critical volumes</source>
        <translation>Añadir todos los volúmenes críticos</translation>
    </message>
    <message>
        <source>Volume %1</source>
        <translation>Volumen %1</translation>
    </message>
    <message>
        <source>Enter volume:</source>
        <translation>Introduzca el volumen:</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Not yet run</source>
        <translation>Aún no ejecutado</translation>
    </message>
    <message>
        <source>No schedule</source>
        <translation>Sin programación</translation>
    </message>
    <message>
        <source>Next %1</source>
        <translation>Próxima %1</translation>
    </message>
    <message>
        <source>Uninitialized</source>
        <translation>Sin inicializar</translation>
    </message>
    <message>
        <source>Storing %1 / %2</source>
        <translation>Almacenando %1 / %2</translation>
    </message>
    <message>
        <source>Storing %1</source>
        <translation>Almacenando %1</translation>
    </message>
    <message>
        <source>Logged in</source>
        <translation>Sesión iniciada</translation>
    </message>
    <message>
        <source>Protecting %1</source>
        <translation>Protegiendo %1</translation>
    </message>
    <message>
        <source>Couldn't save changes.</source>
        <translation>No se pudieron guardar los cambios.</translation>
    </message>
    <message>
        <source>Your changes are kept on this computer. Retry now, or they are sent with the next save.</source>
        <translation>Sus cambios se conservan en este equipo. Vuelva a intentarlo ahora o se enviarán con el próximo guardado.</translation>
    </message>
    <message>
        <source>Saving changes...</source>
        <translation>Guardando cambios...</translation>
    </message>
    <message>
        <source>Refreshing details...</source>
        <translation>Actualizando detalles...</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Operación</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the Protected Item "%1"?</source>
        <translation>¿Seguro que desea eliminar el elemento protegido "%1"?</translation>
    </message>
    <message>
        <source>Backup Options</source>
        <translation>Opciones de copia de seguridad</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the storage vault "%1"?</source>
        <translation>¿Seguro que desea eliminar el almacén "%1"?</translation>
    </message>
    <message>
        <source>Removing a storage vault will make it impossible to restore data!</source>
        <translation>¡Si elimina un almacén, ya no podrá restaurar sus datos!</translation>
    </message>
    <message>
        <source>No Storage Vaults are available for restore.</source>
        <translation>No hay almacenes disponibles para restaurar.</translation>
    </message>
    <message>
        <source>The help site has opened in your web browser.</source>
        <translation>El sitio de ayuda se ha abierto en su navegador web.</translation>
    </message>
    <message>
        <source>Some of your changes were not saved.</source>
        <translation>Algunos de sus cambios no se guardaron.</translation>
    </message>
    <message>
        <source>These settings were changed elsewhere while you edited them. The other change was kept:</source>
        <translation>Estos ajustes se modificaron en otro lugar mientras los editaba. Se conservó el otro cambio:</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Copia de seguridad</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restauración</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historial</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Cuenta</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Overview</source>
        <translation>Resumen</translation>
    </message>
    <message>
        <source>Protected Items</source>
        <translation>Elementos protegidos</translation>
    </message>
    <message>
        <source>Add Protected Item</source>
        <translation>Añadir elemento protegido</translation>
    </message>
    <message>
        <source>Storage Vaults</source>
        <translation>Almacenes</translation>
    </message>
    <message>
        <source>Add Storage Vault</source>
        <translation>Añadir almacén</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Dispositivos</translation>
    </message>
    <message>
        <source>Account...</source>
        <translation>Cuenta...</translation>
    </message>
    <message>
        <source>Change account settings</source>
        <translation>Cambiar la configuración de la cuenta</translation>
    </message>
    <message>
        <source>Scan for other installed products</source>
        <translation>Buscar otros productos instalados</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Software</translation>
    </message>
    <message>
        <source>Version %1 "%2"</source>
        <translation>Versión %1 «%2»</translation>
    </message>
    <message>
        <source>Refreshing...</source>
        <translation>Actualizando...</translation>
    </message>
    <message>
        <source>Import...</source>
        <translation>Importar...</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avanzado</translation>
    </message>
    <message>
        <source>Apply retention rules now</source>
        <translation>Aplicar ahora las reglas de retención</translation>
    </message>
    <message>
        <source>Backup...</source>
        <translation>Copia de seguridad...</translation>
    </message>
    <message>
        <source>Delete...</source>
        <translation>Eliminar...</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Editar...</translation>
    </message>
    <message>
        <source>Export configuration</source>
        <translation>Exportar configuración</translation>
    </message>
    <message>
        <source>Rebuild indexes</source>
        <translation>Reconstruir índices</translation>
    </message>
    <message>
        <source>Restore...</source>
        <translation>Restaurar...</translation>
    </message>
</context>
<context>
    <name>ISourceEngine</name>
    <message>
        <source>All databases are already selected for backup.
        To select a single database, first remove the "All database items" entry.</source>
        <translation>Ya están seleccionadas todas las bases de datos para la copia.
        Para elegir una sola base de datos, quite primero la entrada "Todos los elementos de base de datos".</translation>
    </message>
    <message>
        <source>Enter a single database table name:</source>
        <translation>Introduzca el nombre de una tabla de base de datos:</translation>
    </message>
    <message>
        <source>All databases are already selected for backup.
To select a single database, first remove the "All database items" entry.</source>
        <translation>Todas las bases de datos ya están seleccionadas para la copia.
Para seleccionar una sola base de datos, quite primero la entrada "Todos los elementos de base de datos".</translation>
    </message>
</context>
<context>
    <name>MySQLEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>Choose databases...</source>
        <translation>Elegir bases de datos...</translation>
    </message>
    <message>
        <source>Choose databases</source>
        <translation>Elegir bases de datos</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Añadir todos los elementos de base de datos</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Añadir un elemento por nombre...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Incluir</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Excluir</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>Todos los elementos de base de datos</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>Base de datos '%1'</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Usuario:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Contraseña:</translation>
    </message>
    <message>
        <source>Authentication</source>
        <translation>Autenticación</translation>
    </message>
    <message>
        <source>Host:</source>
        <translation>Host:</translation>
    </message>
    <message>
        <source>localhost</source>
        <translation>localhost</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Conexión</translation>
    </message>
    <message>
        <source>Isolation:</source>
        <translation>Aislamiento:</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predeterminado</translation>
    </message>
    <message>
        <source>Transaction (InnoDB)</source>
        <translation>Transacción (InnoDB)</translation>
    </message>
    <message>
        <source>Lock tables (InnoDB, MyISAM)</source>
        <translation>Bloquear tablas (InnoDB, MyISAM)</translation>
    </message>
    <message>
        <source>No isolation</source>
        <translation>Sin aislamiento</translation>
    </message>
    <message>
        <source>Custom mysqldump path:</source>
        <translation>Ruta personalizada de mysqldump:</translation>
    </message>
    <message>
        <source>Extra parameters:</source>
        <translation>Parámetros adicionales:</translation>
    </message>
    <message>
        <source>Spool to disk</source>
        <translation>Almacenar en disco</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avanzado</translation>
    </message>
    <message>
        <source>A warning occurred while loading this MySQL backup.</source>
        <translation>Se produjo una advertencia al cargar esta copia de seguridad de MySQL.</translation>
    </message>
    <message>
        <source>Unknown MySQL isolation mode: %1</source>
        <translation>Modo de aislamiento de MySQL desconocido: %1</translation>
    </message>
    <message>
        <source>Select a custom mysqldump binary...</source>
        <translation>Seleccione un binario de mysqldump personalizado...</translation>
    </message>
</context>
<context>
    <name>MSSQLEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>Choose tables...</source>
        <translation>Elegir tablas...</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Añadir todos los elementos de base de datos</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Añadir un elemento por nombre...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Incluir</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Excluir</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>Todos los elementos de base de datos</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>Base de datos '%1'</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Servidor:</translation>
    </message>
    <message>
        <source>Instance name</source>
        <translation>Nombre de instancia</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Autenticación:</translation>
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
        <translation>Usuario</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>Backup type:</source>
        <translation>Tipo de copia:</translation>
    </message>
    <message>
        <source>Full (copy only)</source>
        <translation>Completa (solo copia)</translation>
    </message>
    <message>
        <source>Full (base image)</source>
        <translation>Completa (imagen base)</translation>
    </message>
    <message>
        <source>Differential increment</source>
        <translation>Incremento diferencial</translation>
    </message>
    <message>
        <source>Log (truncating)</source>
        <translation>Registro (truncando)</translation>
    </message>
    <message>
        <source>Log (no truncation)</source>
        <translation>Registro (sin truncar)</translation>
    </message>
</context>
<context>
    <name>ExchangeEDBEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>Choose tables...</source>
        <translation>Elegir tablas...</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Añadir todos los elementos de base de datos</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Añadir un elemento por nombre...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Incluir</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Excluir</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>Todos los elementos de base de datos</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>Base de datos '%1'</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modo:</translation>
    </message>
    <message>
        <source>EDB and logs, truncate ("FULL")</source>
        <translation>EDB y registros, truncar ("FULL")</translation>
    </message>
    <message>
        <source>EDB and logs, no truncate ("COPY")</source>
        <translation>EDB y registros, sin truncar ("COPY")</translation>
    </message>
    <message>
        <source>Logs only, truncate ("INCREMENTAL")</source>
        <translation>Solo registros, truncar ("INCREMENTAL")</translation>
    </message>
    <message>
        <source>Logs only, no truncate ("DIFFERENTIAL")</source>
        <translation>Solo registros, sin truncar ("DIFFERENTIAL")</translation>
    </message>
    <message>
        <source>A warning occurred while loading this Exchange backup.</source>
        <translation>Se produjo una advertencia al cargar esta copia de seguridad de Exchange.</translation>
    </message>
    <message>
        <source>Unrecognized Exchange backup type '%1', assuming 'FULL'</source>
        <translation>Tipo de copia de Exchange no reconocido '%1', se supone 'FULL'</translation>
    </message>
</context>
<context>
    <name>HyperVEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Acción</translation>
    </message>
    <message>
        <source>Virtual Machine</source>
        <translation>Máquina virtual</translation>
    </message>
    <message>
        <source>Choose VMs...</source>
        <translation>Elegir máquinas virtuales...</translation>
    </message>
    <message>
        <source>Exclude file...</source>
        <translation>Excluir archivo...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Incluir</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Excluir</translation>
    </message>
    <message>
        <source>All VMs</source>
        <translation>Todas las máquinas virtuales</translation>
    </message>
    <message>
        <source>VM '%1'</source>
        <translation>Máquina virtual '%1'</translation>
    </message>
    <message>
        <source>Select file...</source>
        <translation>Seleccionar archivo...</translation>
    </message>
</context>
<context>
    <name>SQLBrowserDialog</name>
    <message>
        <source>Browse...</source>
        <translation>Examinar...</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>Elemento</translation>
    </message>
    <message>
        <source>Select %1 to back up...</source>
        <translation>Seleccione %1 para la copia...</translation>
    </message>
    <message>
        <source>Failed to browse %1.</source>
        <translation>No se pudieron examinar %1.</translation>
    </message>
</context>
<context>
    <name>MSSQLBrowserDialog</name>
    <message>
        <source>Microsoft SQL Server databases</source>
        <translation>bases de datos de Microsoft SQL Server</translation>
    </message>
</context>
<context>
    <name>MySQLBrowserDialog</name>
    <message>
        <source>MySQL databases</source>
        <translation>bases de datos de MySQL</translation>
    </message>
</context>
<context>
    <name>ExchangeEDBBrowserDialog</name>
    <message>
        <source>Exchange Organization</source>
        <translation>Organización de Exchange</translation>
    </message>
    <message>
        <source>Microsoft Exchange databases</source>
        <translation>bases de datos de Microsoft Exchange</translation>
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
        <translation>máquinas virtuales de Hyper-V</translation>
    </message>
</context>
<context>
    <name>VSSWriterEngineProps</name>
    <message>
        <source>Unknown (%1)</source>
        <translation>Desconocido (%1)</translation>
    </message>
    <message>
        <source>Malformed property '%1', skipping</source>
        <translation>Propiedad mal formada '%1', se omite</translation>
    </message>
</context>
<context>
    <name>VSSWriterEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>VSS Writer</source>
        <translation>Escritor VSS</translation>
    </message>
    <message>
        <source>Component</source>
        <translation>Componente</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modo:</translation>
    </message>
    <message>
        <source>VSS Full</source>
        <translation>VSS completa</translation>
    </message>
    <message>
        <source>VSS Copy</source>
        <translation>VSS copia</translation>
    </message>
    <message>
        <source>VSS Incremental</source>
        <translation>VSS incremental</translation>
    </message>
    <message>
        <source>VSS Differential</source>
        <translation>VSS diferencial</translation>
    </message>
    <message>
        <source>VSS Log</source>
        <translation>VSS registro</translation>
    </message>
    <message>
        <source>VSS Other</source>
        <translation>VSS otra</translation>
    </message>
    <message>
        <source>A warning occurred while loading this backup.</source>
        <translation>Se produjo una advertencia al cargar esta copia de seguridad.</translation>
    </message>
    <message>
        <source>All writer components</source>
        <translation>Todos los componentes del escritor</translation>
    </message>
</context>
<context>
    <name>VSSComponentBrowser</name>
    <message>
        <source>VSS Writer components</source>
        <translation>Componentes del escritor VSS</translation>
    </message>
    <message>
        <source>Select VSS Writer components for backup...</source>
        <translation>Seleccione los componentes del escritor VSS para la copia...</translation>
    </message>
    <message>
        <source>Failed to browse VSS components.</source>
        <translation>No se pudieron examinar los componentes VSS.</translation>
    </message>
</context>
<context>
    <name>SourceEditorFirstCreationWizard</name>
    <message>
        <source>New Protected Item</source>
        <translation>Nuevo elemento protegido</translation>
    </message>
    <message>
        <source>Configure settings for the new Protected Item</source>
        <translation>Configure los ajustes del nuevo elemento protegido</translation>
    </message>
    <message>
        <source>Select items to be backed up</source>
        <translation>Seleccione lo que se va a copiar</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Comandos</translation>
    </message>
    <message>
        <source>Add commands to run before or after the backup job</source>
        <translation>Añada comandos que se ejecuten antes o después de la copia</translation>
    </message>
    <message>
        <source>Schedules</source>
        <translation>Programaciones</translation>
    </message>
    <message>
        <source>Choose when the backup job should run</source>
        <translation>Elija cuándo se ejecuta la copia</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Retención</translation>
    </message>
    <message>
        <source>Configure how many older backup snapshots to keep</source>
        <translation>Configure cuántas copias anteriores se conservan</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Finalizar</translation>
    </message>
    <message>
        <source>Process completed</source>
        <translation>Proceso completado</translation>
    </message>
    <message>
        <source>You have completed setting up the new Protected Item.</source>
        <translation>Ha terminado de configurar el nuevo elemento protegido.</translation>
    </message>
    <message>
        <source>Default (no extra commands)</source>
        <translation>Predeterminado (sin comandos adicionales)</translation>
    </message>
    <message>
        <source>Run a backup now</source>
        <translation>Hacer una copia ahora</translation>
    </message>
</context>
<context>
    <name>WinDiskEngineFrame</name>
    <message>
        <source>Disk</source>
        <translation>Disco</translation>
    </message>
    <message>
        <source>Data Size</source>
        <translation>Tamaño de datos</translation>
    </message>
    <message>
        <source>Total Size</source>
        <translation>Tamaño total</translation>
    </message>
    <message>
        <source>Forensic mode</source>
        <translation>Modo forense</translation>
    </message>
    <message>
        <source>All disks (%1)</source>
        <translation>Todos los discos (%1)</translation>
    </message>
    <message>
        <source>Unlabelled partition</source>
        <translation>Partición sin etiqueta</translation>
    </message>
    <message>
        <source>%1 volume</source>
        <translation>Volumen %1</translation>
    </message>
    <message>
        <source>Failed to browse local disks</source>
        <translation>No se pudieron listar los discos locales</translation>
    </message>
    <message>
        <source>Protected Item using unsupported setting or feature</source>
        <translation>Elemento protegido con un ajuste no admitido</translation>
    </message>
    <message>
        <source>Missing selected disk</source>
        <translation>Falta el disco seleccionado</translation>
    </message>
    <message>
        <source>Missing excluded disk</source>
        <translation>Falta el disco excluido</translation>
    </message>
    <message>
        <source>Missing selected partition</source>
        <translation>Falta la partición seleccionada</translation>
    </message>
    <message>
        <source>Missing excluded partition</source>
        <translation>Falta la partición excluida</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
</context>
<context>
    <name>SSHTunnelDialog</name>
    <message>
        <source>SSH Tunnel</source>
        <translation>Túnel SSH</translation>
    </message>
    <message>
        <source>SSH Server:</source>
        <translation>Servidor SSH:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Usuario:</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Autenticación:</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>Private key</source>
        <translation>Clave privada</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Contraseña:</translation>
    </message>
    <message>
        <source>Private key:</source>
        <translation>Clave privada:</translation>
    </message>
    <message>
        <source>Verification:</source>
        <translation>Verificación:</translation>
    </message>
    <message>
        <source>Custom path to known_hosts file...</source>
        <translation>Ruta propia del archivo known_hosts...</translation>
    </message>
    <message>
        <source>Allow any host key</source>
        <translation>Permitir cualquier clave de host</translation>
    </message>
    <message>
        <source>Native (~/.ssh/known_hosts and the system's known_hosts file)</source>
        <translation>Nativo (~/.ssh/known_hosts y el archivo known_hosts del sistema)</translation>
    </message>
    <message>
        <source>Select a custom path to known_hosts file...</source>
        <translation>Seleccionar una ruta propia al archivo known_hosts...</translation>
    </message>
    <message>
        <source>hostname:22</source>
        <translation>nombredehost:22</translation>
    </message>
</context>
<context>
    <name>AddReplicaMemberDialog</name>
    <message>
        <source>MongoDB Replica Set Member</source>
        <translation>Miembro del conjunto de réplicas de MongoDB</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Dirección:</translation>
    </message>
</context>
<context>
    <name>MongoDBBrowserDialog</name>
    <message>
        <source>MongoDB databases</source>
        <translation>bases de datos de MongoDB</translation>
    </message>
</context>
<context>
    <name>MongoDBEngineFrame</name>
    <message>
        <source>Authentication</source>
        <translation>Autenticación</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Conexión</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avanzado</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Usuario:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Contraseña:</translation>
    </message>
    <message>
        <source>Authentication Database:</source>
        <translation>Base de datos de autenticación:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Tipo:</translation>
    </message>
    <message>
        <source>Direct Connection</source>
        <translation>Conexión directa</translation>
    </message>
    <message>
        <source>SSH Tunnel</source>
        <translation>Túnel SSH</translation>
    </message>
    <message>
        <source>Replica Set</source>
        <translation>Conjunto de réplicas</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Servidor:</translation>
    </message>
    <message>
        <source>Members:</source>
        <translation>Miembros:</translation>
    </message>
    <message>
        <source>Use SSL protocol</source>
        <translation>Usar el protocolo SSL</translation>
    </message>
    <message>
        <source>Allow self-signed certificate</source>
        <translation>Permitir certificado autofirmado</translation>
    </message>
    <message>
        <source>Allow invalid hostnames</source>
        <translation>Permitir nombres de host no válidos</translation>
    </message>
    <message>
        <source>The stored connection settings could not be read. They are kept as stored unless you change the connection here.</source>
        <translation>No se pudieron leer los ajustes de conexión guardados. Se conservan tal cual salvo que cambie aquí la conexión.</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Formulario</translation>
    </message>
    <message>
        <source>CA file path:</source>
        <translation>Ruta del archivo de CA:</translation>
    </message>
    <message>
        <source>Client certificate path:</source>
        <translation>Ruta del certificado de cliente:</translation>
    </message>
    <message>
        <source>Client key password:</source>
        <translation>Contraseña de la clave de cliente:</translation>
    </message>
    <message>
        <source>Custom mongo shell path:</source>
        <translation>Ruta personalizada del shell mongo:</translation>
    </message>
    <message>
        <source>Custom mongodump path:</source>
        <translation>Ruta personalizada de mongodump:</translation>
    </message>
    <message>
        <source>Local address:</source>
        <translation>Dirección local:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nombre:</translation>
    </message>
    <message>
        <source>Nearest</source>
        <translation>Más cercano</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Opcional</translation>
    </message>
    <message>
        <source>Primary</source>
        <translation>Primario</translation>
    </message>
    <message>
        <source>Primary Preferred</source>
        <translation>Primario preferido</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>Aleatorio</translation>
    </message>
    <message>
        <source>Read Preference:</source>
        <translation>Preferencia de lectura:</translation>
    </message>
    <message>
        <source>Remote address:</source>
        <translation>Dirección remota:</translation>
    </message>
    <message>
        <source>SSH Tunnel...</source>
        <translation>Túnel SSH...</translation>
    </message>
    <message>
        <source>SSH Tunnel:</source>
        <translation>Túnel SSH:</translation>
    </message>
    <message>
        <source>SSL</source>
        <translation>SSL</translation>
    </message>
    <message>
        <source>Secondary</source>
        <translation>Secundario</translation>
    </message>
    <message>
        <source>Secondary Preferred</source>
        <translation>Secundario preferido</translation>
    </message>
    <message>
        <source>Select a .pem file that contains both the TLS/SSL certificate and key.</source>
        <translation>Seleccione un archivo .pem que contenga el certificado TLS/SSL y la clave.</translation>
    </message>
    <message>
        <source>Select a Certificate Authority file...</source>
        <translation>Seleccionar un archivo de entidad de certificación...</translation>
    </message>
    <message>
        <source>Select a custom mongo shell binary...</source>
        <translation>Seleccionar un ejecutable propio del shell mongo...</translation>
    </message>
    <message>
        <source>Select a custom mongodump binary...</source>
        <translation>Seleccionar un ejecutable propio de mongodump...</translation>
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
        <translation>Añadir almacén</translation>
    </message>
    <message>
        <source>Request a new Storage Vault from your storage provider:</source>
        <translation>Solicitar un nuevo almacén a su proveedor de almacenamiento:</translation>
    </message>
    <message>
        <source>Custom...</source>
        <translation>Personalizado...</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Cargando...</translation>
    </message>
    <message>
        <source>Couldn't load Storage Vaults from the server.</source>
        <translation>No se pudieron cargar los almacenes desde el servidor.</translation>
    </message>
    <message>
        <source>Invalid response from the server.</source>
        <translation>Respuesta no válida del servidor.</translation>
    </message>
    <message>
        <source>Failed to add Storage Vault.</source>
        <translation>No se pudo añadir el almacén.</translation>
    </message>
    <message>
        <source>Failed to refresh Storage Vaults.</source>
        <translation>No se pudieron actualizar los almacenes.</translation>
    </message>
</context>
<context>
    <name>B2BucketBrowserDialog</name>
    <message>
        <source>Couldn't retrieve list of buckets.</source>
        <translation>No se pudo obtener la lista de buckets.</translation>
    </message>
    <message>
        <source>Couldn't create bucket.</source>
        <translation>No se pudo crear el bucket.</translation>
    </message>
</context>
<context>
    <name>CloudBucketBrowserDialog</name>
    <message>
        <source>Browse...</source>
        <translation>Examinar...</translation>
    </message>
    <message>
        <source>Add new...</source>
        <translation>Añadir nuevo...</translation>
    </message>
    <message>
        <source>Bucket</source>
        <translation>Bucket</translation>
    </message>
    <message>
        <source>Enter new bucket name:</source>
        <translation>Nombre del nuevo bucket:</translation>
    </message>
</context>
<context>
    <name>DestinationEditorDialog</name>
    <message>
        <source>Storage Vault</source>
        <translation>Almacén</translation>
    </message>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Storage</source>
        <translation>Almacenamiento</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Comando</translation>
    </message>
    <message>
        <source>Encryption</source>
        <translation>Cifrado</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nombre:</translation>
    </message>
    <message>
        <source>Retention:</source>
        <translation>Retención:</translation>
    </message>
    <message>
        <source>Change...</source>
        <translation>Cambiar...</translation>
    </message>
    <message>
        <source>Unauthorized to make changes.</source>
        <translation>No autorizado para realizar cambios.</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automático</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Activado</translation>
    </message>
    <message>
        <source>Retention policy applies individually for each Protected Item backed up inside this Storage Vault. Retention policies may be overridden for each Protected Item.</source>
        <translation>La política de retención se aplica por separado a cada elemento protegido copiado en este almacén. Puede sustituirse para cada elemento protegido.</translation>
    </message>
    <message>
        <source>Compression:</source>
        <translation>Compresión:</translation>
    </message>
    <message>
        <source>Deduplication:</source>
        <translation>Deduplicación:</translation>
    </message>
    <message>
        <source>Encryption:</source>
        <translation>Cifrado:</translation>
    </message>
    <message>
        <source>Initialized:</source>
        <translation>Inicializado:</translation>
    </message>
    <message>
        <source>Key:</source>
        <translation>Clave:</translation>
    </message>
</context>
<context>
    <name>DestinationLocationDialog</name>
    <message>
        <source>Storage Location</source>
        <translation>Ubicación de almacenamiento</translation>
    </message>
</context>
<context>
    <name>DestinationLocationFrame</name>
    <message>
        <source>Spanned</source>
        <translation>Distribuido</translation>
    </message>
    <message>
        <source>Are you sure you want to continue?</source>
        <translation>¿Seguro que desea continuar?</translation>
    </message>
    <message>
        <source>Local Path</source>
        <translation>Ruta local</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>Ruta:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Examinar...</translation>
    </message>
    <message>
        <source>Network share authentication</source>
        <translation>Autenticación del recurso compartido de red</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Usuario:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Contraseña:</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>If the bucket does not exist, it will be automatically created in the "US East (N. Virginia)" region.</source>
        <translation>Si el bucket no existe, se creará automáticamente en la región "US East (N. Virginia)".</translation>
    </message>
    <message>
        <source>Hostname:</source>
        <translation>Nombre de host:</translation>
    </message>
    <message>
        <source>Bucket ID:</source>
        <translation>ID del bucket:</translation>
    </message>
    <message>
        <source>Bucket Key:</source>
        <translation>Clave del bucket:</translation>
    </message>
    <message>
        <source>Access key:</source>
        <translation>Clave de acceso:</translation>
    </message>
    <message>
        <source>Secret key:</source>
        <translation>Clave secreta:</translation>
    </message>
    <message>
        <source>Bucket:</source>
        <translation>Bucket:</translation>
    </message>
    <message>
        <source>Subdirectory:</source>
        <translation>Subdirectorio:</translation>
    </message>
    <message>
        <source>Region:</source>
        <translation>Región:</translation>
    </message>
    <message>
        <source>Use V2 signing</source>
        <translation>Usar firma V2</translation>
    </message>
    <message>
        <source>Native (external ~/.ssh/config file)</source>
        <translation>Nativo (archivo externo ~/.ssh/config)</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>Private key</source>
        <translation>Clave privada</translation>
    </message>
    <message>
        <source>Native (external ~/.ssh/known_hosts file)</source>
        <translation>Nativo (archivo externo ~/.ssh/known_hosts)</translation>
    </message>
    <message>
        <source>Allow any host key</source>
        <translation>Permitir cualquier clave de host</translation>
    </message>
    <message>
        <source>Custom path to known_hosts file...</source>
        <translation>Ruta personalizada al archivo known_hosts...</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Dirección:</translation>
    </message>
    <message>
        <source>Remote path:</source>
        <translation>Ruta remota:</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Autenticación:</translation>
    </message>
    <message>
        <source>Private key:</source>
        <translation>Clave privada:</translation>
    </message>
    <message>
        <source>Verification:</source>
        <translation>Verificación:</translation>
    </message>
    <message>
        <source>Plaintext</source>
        <translation>Sin cifrar</translation>
    </message>
    <message>
        <source>Implicit FTPS</source>
        <translation>FTPS implícito</translation>
    </message>
    <message>
        <source>Explicit FTPS</source>
        <translation>FTPS explícito</translation>
    </message>
    <message>
        <source>Security:</source>
        <translation>Seguridad:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Puerto:</translation>
    </message>
    <message>
        <source>Directory:</source>
        <translation>Directorio:</translation>
    </message>
    <message>
        <source>Store in default home directory</source>
        <translation>Guardar en el directorio personal predeterminado</translation>
    </message>
    <message>
        <source>Custom directory</source>
        <translation>Directorio personalizado</translation>
    </message>
    <message>
        <source>Connections:</source>
        <translation>Conexiones:</translation>
    </message>
    <message>
        <source>Accept invalid SSL certificate from the FTP server</source>
        <translation>Aceptar un certificado SSL no válido del servidor FTP</translation>
    </message>
    <message>
        <source>Default (none)</source>
        <translation>Predeterminado (ninguno)</translation>
    </message>
    <message>
        <source>Realm address:</source>
        <translation>Dirección del dominio:</translation>
    </message>
    <message>
        <source>Account name:</source>
        <translation>Nombre de cuenta:</translation>
    </message>
    <message>
        <source>Account key:</source>
        <translation>Clave de cuenta:</translation>
    </message>
    <message>
        <source>Container:</source>
        <translation>Contenedor:</translation>
    </message>
    <message>
        <source>The container will be automatically created if it does not exist.</source>
        <translation>El contenedor se creará automáticamente si no existe.</translation>
    </message>
    <message>
        <source>Key ID:</source>
        <translation>ID de clave:</translation>
    </message>
    <message>
        <source>Application key:</source>
        <translation>Clave de aplicación:</translation>
    </message>
    <message>
        <source>Bucket name:</source>
        <translation>Nombre del bucket:</translation>
    </message>
    <message>
        <source>Optional settings</source>
        <translation>Configuración opcional</translation>
    </message>
    <message>
        <source>Set to zero to use the default connection limit.</source>
        <translation>Indique cero para usar el límite de conexiones predeterminado.</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Conexión</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avanzado</translation>
    </message>
    <message>
        <source>Auth Endpoint:</source>
        <translation>Punto de autenticación:</translation>
    </message>
    <message>
        <source>API Key:</source>
        <translation>Clave de API:</translation>
    </message>
    <message>
        <source>Domain name:</source>
        <translation>Nombre de dominio:</translation>
    </message>
    <message>
        <source>Tenant name:</source>
        <translation>Nombre del inquilino:</translation>
    </message>
    <message>
        <source>Tenant ID:</source>
        <translation>ID del inquilino:</translation>
    </message>
    <message>
        <source>Tenant Domain:</source>
        <translation>Dominio del inquilino:</translation>
    </message>
    <message>
        <source>Trust ID:</source>
        <translation>ID de confianza:</translation>
    </message>
    <message>
        <source>Container Policy:</source>
        <translation>Política del contenedor:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Ninguno</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Opcional</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predeterminada</translation>
    </message>
    <message>
        <source>If different from user domain</source>
        <translation>Si es distinto del dominio del usuario</translation>
    </message>
    <message>
        <source>If container does not exist</source>
        <translation>Si el contenedor no existe</translation>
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
        <translation>Compatible con S3</translation>
    </message>
    <message>
        <source>Amazon S3 China (Beijing) Isolated Region</source>
        <translation>Amazon S3 China (Pekín), región aislada</translation>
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
        <translation>ADVERTENCIA: Quitar una ubicación de destino del grupo distribuido puede impedir que la aplicación encuentre los datos. Al quitar una ubicación de destino, asegúrese de mover todos los datos a una de las ubicaciones restantes.</translation>
    </message>
    <message>
        <source>Windows network authentication</source>
        <translation>Autenticación de red de Windows</translation>
    </message>
</context>
<context>
    <name>utilQuarnPolicy</name>
    <message>
        <source>Local Path: [%1]</source>
        <translation>Ruta local: [%1]</translation>
    </message>
    <message>
        <source>Spanned</source>
        <translation>Distribuido</translation>
    </message>
    <message>
        <source>Storage</source>
        <translation>Almacenamiento</translation>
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
        <translation>Compatible con S3</translation>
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
        <translation>Restaurar</translation>
    </message>
    <message>
        <source>Delete this snapshot...</source>
        <translation>Eliminar esta instantánea...</translation>
    </message>
    <message>
        <source>Delete Files...</source>
        <translation>Eliminar archivos...</translation>
    </message>
    <message>
        <source>Select a Storage Vault</source>
        <translation>Seleccione un almacén</translation>
    </message>
    <message>
        <source>This wizard will guide you through the process of restoring your data.</source>
        <translation>Este asistente le guiará en la restauración de sus datos.</translation>
    </message>
    <message>
        <source>Please select a Storage Vault to restore from:</source>
        <translation>Seleccione el almacén desde el que restaurar:</translation>
    </message>
    <message>
        <source>No data is available inside the selected Storage Vault.</source>
        <translation>No hay datos disponibles en el almacén seleccionado.</translation>
    </message>
    <message>
        <source>Select a Protected Item</source>
        <translation>Seleccione un elemento protegido</translation>
    </message>
    <message>
        <source>Select a Protected Item to restore:</source>
        <translation>Seleccione el elemento protegido que desea restaurar:</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Protected Item</source>
        <translation>Elemento protegido</translation>
    </message>
    <message>
        <source>Backup date</source>
        <translation>Fecha de la copia</translation>
    </message>
    <message>
        <source>Show items from other devices</source>
        <translation>Mostrar elementos de otros dispositivos</translation>
    </message>
    <message>
        <source>Show unknown items</source>
        <translation>Mostrar elementos desconocidos</translation>
    </message>
    <message>
        <source>Select items</source>
        <translation>Seleccionar elementos</translation>
    </message>
    <message>
        <source>All items</source>
        <translation>Todos los elementos</translation>
    </message>
    <message>
        <source>Select items...</source>
        <translation>Seleccionar elementos...</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Ruta</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Tamaño</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Modificado</translation>
    </message>
    <message>
        <source>Select an output directory</source>
        <translation>Seleccione una carpeta de destino</translation>
    </message>
    <message>
        <source>Restore as:</source>
        <translation>Restaurar como:</translation>
    </message>
    <message>
        <source>Files and Folders</source>
        <translation>Archivos y carpetas</translation>
    </message>
    <message>
        <source>Download only, do not save</source>
        <translation>Solo descargar, no guardar</translation>
    </message>
    <message>
        <source>Program Input</source>
        <translation>Entrada de programa</translation>
    </message>
    <message>
        <source>Select an output directory:</source>
        <translation>Seleccione una carpeta de destino:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Examinar...</translation>
    </message>
    <message>
        <source>Overwrite existing files</source>
        <translation>Sobrescribir archivos existentes</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>Comando:</translation>
    </message>
    <message>
        <source>Process multiple files using:</source>
        <translation>Procesar varios archivos mediante:</translation>
    </message>
    <message>
        <source>Multiple commands</source>
        <translation>Varios comandos</translation>
    </message>
    <message>
        <source>Tar stream</source>
        <translation>Flujo tar</translation>
    </message>
    <message>
        <source>Progress...</source>
        <translation>Progreso...</translation>
    </message>
    <message>
        <source>No Storage Vaults are available for restore.</source>
        <translation>No hay almacenes disponibles para restaurar.</translation>
    </message>
    <message>
        <source>Couldn't retrieve a list of snapshots from this Storage Vault.</source>
        <translation>No se pudo obtener la lista de instantáneas de este almacén.</translation>
    </message>
    <message>
        <source>Couldn't retrieve a list of snapshots from this destination!</source>
        <translation>¡No se pudo obtener la lista de instantáneas de este destino!</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>desconocido</translation>
    </message>
    <message>
        <source>%1 (Device "%2")</source>
        <translation>%1 (dispositivo "%2")</translation>
    </message>
    <message>
        <source>Latest</source>
        <translation>Más reciente</translation>
    </message>
    <message>
        <source>%1 snapshot(s)</source>
        <translation>%1 instantánea(s)</translation>
    </message>
    <message>
        <source>Delete backup job</source>
        <translation>Eliminar trabajo de copia de seguridad</translation>
    </message>
    <message>
        <source>Are you sure you want to remove this backup job?
It will no longer be possible to recover data from this job.</source>
        <translation>¿Seguro que desea eliminar este trabajo de copia de seguridad?
Ya no será posible recuperar datos de este trabajo.</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Eliminar archivos</translation>
    </message>
    <message>
        <source>Selected %1 items will be deleted permanently, folders with all their contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Los %1 elementos seleccionados se eliminarán definitivamente, las carpetas con todo su contenido. ¿Desea continuar?
La eliminación es irreversible.</translation>
    </message>
    <message>
        <source>The output folder must be a full path.</source>
        <translation>La carpeta de salida debe ser una ruta completa.</translation>
    </message>
    <message>
        <source>The selected item will be deleted permanently, a folder with all its contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>El elemento seleccionado se eliminará de forma permanente: una carpeta con todo su contenido. ¿Desea continuar?
La eliminación es irreversible.</translation>
    </message>
    <message>
        <source>The selected folder will be deleted permanently, with all its contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>La carpeta seleccionada se eliminará de forma permanente, con todo su contenido. ¿Desea continuar?
La eliminación es irreversible.</translation>
    </message>
    <message>
        <source>The selected file will be deleted permanently. Do you want to continue?
Deletion is irreversible.</source>
        <translation>El archivo seleccionado se eliminará de forma permanente. ¿Desea continuar?
La eliminación es irreversible.</translation>
    </message>
    <message>
        <source>Selected %1 files will be deleted permanently. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Los %1 archivos seleccionados se eliminarán de forma permanente. ¿Desea continuar?
La eliminación es irreversible.</translation>
    </message>
    <message>
        <source>deleted item</source>
        <translation>elemento eliminado</translation>
    </message>
    <message>
        <source>%1 (deleted)</source>
        <translation>%1 (eliminado)</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::SnapshotTreeWidget</name>
    <message>
        <source>Loading...</source>
        <translation>Cargando...</translation>
    </message>
    <message>
        <source>Couldn't retrieve file list for this snapshot!</source>
        <translation>¡No se pudo obtener la lista de archivos de esta instantánea!</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::SearchResult</name>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Restore Selected Files...</source>
        <translation>Restaurar archivos seleccionados...</translation>
    </message>
    <message>
        <source>Restore Selected Files</source>
        <translation>Restaurar archivos seleccionados</translation>
    </message>
    <message>
        <source>Filename</source>
        <translation>Nombre de archivo</translation>
    </message>
    <message>
        <source>contains</source>
        <translation>contiene</translation>
    </message>
    <message>
        <source>matches regex</source>
        <translation>coincide con la expresión regular</translation>
    </message>
    <message>
        <source>equal</source>
        <translation>es igual a</translation>
    </message>
    <message>
        <source>Case Sensitive</source>
        <translation>Distinguir mayúsculas y minúsculas</translation>
    </message>
    <message>
        <source>File size...</source>
        <translation>Tamaño de archivo...</translation>
    </message>
    <message>
        <source>between</source>
        <translation>entre</translation>
    </message>
    <message>
        <source>and</source>
        <translation>y</translation>
    </message>
    <message>
        <source>File modification time...</source>
        <translation>Fecha de modificación...</translation>
    </message>
    <message>
        <source>Snapshots</source>
        <translation>Instantáneas</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Modificado</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Tamaño</translation>
    </message>
    <message>
        <source>File Path</source>
        <translation>Ruta del archivo</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurar</translation>
    </message>
    <message>
        <source>Select a backup to search.</source>
        <translation>Seleccione una copia de seguridad en la que buscar.</translation>
    </message>
    <message>
        <source>Error loading search results.</source>
        <translation>Error al cargar los resultados de la búsqueda.</translation>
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
        <translation>No se pudieron buscar algunas carpetas.</translation>
    </message>
    <message>
        <source>The selected files are from different backups. Select files of one backup to restore.</source>
        <translation>Los archivos seleccionados son de copias distintas. Seleccione archivos de una sola copia para restaurar.</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::BackupWizard</name>
    <message>
        <source>Backup</source>
        <translation>Copia de seguridad</translation>
    </message>
    <message>
        <source>Select a Protected Item to back up</source>
        <translation>Seleccione el elemento protegido que desea copiar</translation>
    </message>
    <message>
        <source>Select a Storage Vault to back up to</source>
        <translation>Seleccione el almacén de destino de la copia</translation>
    </message>
    <message>
        <source>Show advanced options</source>
        <translation>Mostrar opciones avanzadas</translation>
    </message>
    <message>
        <source>Couldn't start the backup.</source>
        <translation>No se pudo iniciar la copia de seguridad.</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::ImportWizard</name>
    <message>
        <source>Import</source>
        <translation>Importar</translation>
    </message>
    <message>
        <source>Import settings from another backup product</source>
        <translation>Importar la configuración de otro producto de copia de seguridad</translation>
    </message>
    <message>
        <source>Couldn't retrieve product list for import.</source>
        <translation>No se pudo obtener la lista de productos para importar.</translation>
    </message>
    <message>
        <source>Couldn't find any compatible backup products to import on this device.</source>
        <translation>No se encontró ningún producto de copia de seguridad compatible para importar en este dispositivo.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserDialog</name>
    <message>
        <source>Logs</source>
        <translation>Registros</translation>
    </message>
    <message>
        <source>View log</source>
        <translation>Ver registro</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filtrar</translation>
    </message>
    <message>
        <source>Filter job list</source>
        <translation>Filtrar lista de trabajos</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Refresh job list</source>
        <translation>Actualizar lista de trabajos</translation>
    </message>
    <message>
        <source>Any type</source>
        <translation>Cualquier tipo</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Copia de seguridad</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurar</translation>
    </message>
    <message>
        <source>Cleanup</source>
        <translation>Limpieza</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Desbloqueo</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminación</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Medición</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Actualización</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importación</translation>
    </message>
    <message>
        <source>Reindex</source>
        <translation>Reindexación</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Verificación</translation>
    </message>
    <message>
        <source>Any status</source>
        <translation>Cualquier estado</translation>
    </message>
    <message>
        <source>Any error status</source>
        <translation>Cualquier estado de error</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Correcto</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>En ejecución</translation>
    </message>
    <message>
        <source>Running (revived)</source>
        <translation>En ejecución (reanudado)</translation>
    </message>
    <message>
        <source>Timed out</source>
        <translation>Tiempo agotado</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Advertencia</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Quota exceeded</source>
        <translation>Cuota superada</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Omitido por ausencia</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Cancelado</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Saltado</translation>
    </message>
    <message>
        <source>Abandoned</source>
        <translation>Abandonado</translation>
    </message>
    <message>
        <source>My device</source>
        <translation>Mi dispositivo</translation>
    </message>
    <message>
        <source>Any device</source>
        <translation>Cualquier dispositivo</translation>
    </message>
    <message>
        <source>Any Protected Item</source>
        <translation>Cualquier elemento protegido</translation>
    </message>
    <message>
        <source>Any Storage Vault</source>
        <translation>Cualquier almacén</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserFrame</name>
    <message>
        <source>Frame</source>
        <translation>Marco</translation>
    </message>
    <message>
        <source>Failed to retrieve job information.</source>
        <translation>No se pudo obtener la información de los trabajos.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserModel</name>
    <message>
        <source>unknown</source>
        <translation>desconocido</translation>
    </message>
    <message>
        <source>n/a</source>
        <translation>n/d</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Protected Item</source>
        <translation>Elemento protegido</translation>
    </message>
    <message>
        <source>Storage Vault</source>
        <translation>Almacén</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Iniciado</translation>
    </message>
    <message>
        <source>Ended</source>
        <translation>Finalizado</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duración</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Archivos</translation>
    </message>
    <message>
        <source>Directories</source>
        <translation>Directorios</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Tamaño</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Subido</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Descargado</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Versión</translation>
    </message>
</context>
<context>
    <name>pellory::ProgressBarFrame</name>
    <message>
        <source>Operation</source>
        <translation>Operación</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Estado:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Duración:</translation>
    </message>
    <message>
        <source>ETA:</source>
        <translation>Tiempo restante:</translation>
    </message>
    <message>
        <source>Progress:</source>
        <translation>Progreso:</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>Velocidad:</translation>
    </message>
    <message>
        <source>Transfer:</source>
        <translation>Transferencia:</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Descartar</translation>
    </message>
    <message>
        <source>Logs...</source>
        <translation>Registros...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Hora</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Cancelando...</translation>
    </message>
    <message>
        <source>Couldn't cancel.</source>
        <translation>No se pudo cancelar.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::ReportDataModel</name>
    <message>
        <source>Time</source>
        <translation>Hora</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Mensaje</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::ReportDialog</name>
    <message>
        <source>Report</source>
        <translation>Informe</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Guardar...</translation>
    </message>
    <message>
        <source>Copy to clipboard</source>
        <translation>Copiar al portapapeles</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Usuario:</translation>
    </message>
    <message>
        <source>Account Name:</source>
        <translation>Nombre de cuenta:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Tipo:</translation>
    </message>
    <message>
        <source>Total Size:</source>
        <translation>Tamaño total:</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Estado:</translation>
    </message>
    <message>
        <source>Files:</source>
        <translation>Archivos:</translation>
    </message>
    <message>
        <source>Started:</source>
        <translation>Iniciado:</translation>
    </message>
    <message>
        <source>Directories:</source>
        <translation>Directorios:</translation>
    </message>
    <message>
        <source>Stopped:</source>
        <translation>Detenido:</translation>
    </message>
    <message>
        <source>Uploaded:</source>
        <translation>Subido:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Duración:</translation>
    </message>
    <message>
        <source>Downloaded:</source>
        <translation>Descargado:</translation>
    </message>
    <message>
        <source>Protected Item:</source>
        <translation>Elemento protegido:</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>Dispositivo:</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>Almacén:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Versión:</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Ruta</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Tamaño</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Modificado</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Archivos</translation>
    </message>
    <message>
        <source>Failed to load detail for this job.</source>
        <translation>No se pudieron cargar los detalles de este trabajo.</translation>
    </message>
    <message>
        <source>Username: %1</source>
        <translation>Usuario: %1</translation>
    </message>
    <message>
        <source>Type: %1</source>
        <translation>Tipo: %1</translation>
    </message>
    <message>
        <source>Status: %1</source>
        <translation>Estado: %1</translation>
    </message>
    <message>
        <source>Started: %1</source>
        <translation>Iniciado: %1</translation>
    </message>
    <message>
        <source>Stopped: %1</source>
        <translation>Detenido: %1</translation>
    </message>
    <message>
        <source>Duration: %1</source>
        <translation>Duración: %1</translation>
    </message>
    <message>
        <source>Protected Item: %1</source>
        <translation>Elemento protegido: %1</translation>
    </message>
    <message>
        <source>Storage Vault: %1</source>
        <translation>Almacén: %1</translation>
    </message>
    <message>
        <source>Account Name: %1</source>
        <translation>Nombre de cuenta: %1</translation>
    </message>
    <message>
        <source>Total Size: %1</source>
        <translation>Tamaño total: %1</translation>
    </message>
    <message>
        <source>Files: %1</source>
        <translation>Archivos: %1</translation>
    </message>
    <message>
        <source>Directories: %1</source>
        <translation>Directorios: %1</translation>
    </message>
    <message>
        <source>Uploaded: %1</source>
        <translation>Subido: %1</translation>
    </message>
    <message>
        <source>Downloaded: %1</source>
        <translation>Descargado: %1</translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation>Dispositivo: %1</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Versión: %1</translation>
    </message>
    <message>
        <source>Could not save the report to %1.</source>
        <translation>No se pudo guardar el informe en %1.</translation>
    </message>
    <message>
        <source>Save report as...</source>
        <translation>Guardar informe como...</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Archivos de texto (*.txt)</translation>
    </message>
    <message>
        <source>Report copied to clipboard.</source>
        <translation>Informe copiado al portapapeles.</translation>
    </message>
    <message>
        <source>This snapshot is no longer in the Storage Vault: files were deleted from it later, and a new snapshot without them took its place, or the whole snapshot was deleted.</source>
        <translation>Esta instantánea ya no está en el almacén: más tarde se eliminaron archivos de ella y una nueva instantánea sin ellos ocupó su lugar, o se eliminó la instantánea entera.</translation>
    </message>
    <message>
        <source>The snapshot that took its place holds the files that were kept.</source>
        <translation>La instantánea que ocupó su lugar contiene los archivos que se conservaron.</translation>
    </message>
    <message>
        <source>Show Its Files</source>
        <translation>Mostrar sus archivos</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::SourceOverviewFrame</name>
    <message>
        <source>Frame</source>
        <translation>Marco</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>Tareas</translation>
    </message>
    <message>
        <source>Edit settings</source>
        <translation>Editar configuración</translation>
    </message>
    <message>
        <source>Backup now</source>
        <translation>Hacer copia ahora</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historial</translation>
    </message>
</context>
<context>
    <name>RegisterDeviceDialog</name>
    <message>
        <source>New Device</source>
        <translation>Nuevo dispositivo</translation>
    </message>
    <message>
        <source>This new device must be registered into your backup account.

Enter a name for the new device:</source>
        <translation>Este nuevo dispositivo debe registrarse en su cuenta de copia de seguridad.

Introduzca un nombre para el nuevo dispositivo:</translation>
    </message>
    <message>
        <source>Device name</source>
        <translation>Nombre del dispositivo</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Registrarse</translation>
    </message>
</context>
<context>
    <name>UserSettingsDialog</name>
    <message>
        <source>Unlock automatically at startup for %1 on this computer</source>
        <translation>Desbloquear automáticamente al iniciar para %1 en este equipo</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Cuenta</translation>
    </message>
    <message>
        <source>Allow ## to browse file names</source>
        <translation>Permitir que ## explore los nombres de archivo</translation>
    </message>
    <message>
        <source>Change...</source>
        <translation>Cambiar...</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Desconectar</translation>
    </message>
    <message>
        <source>Receive backup reports</source>
        <translation>Recibir informes de copia de seguridad</translation>
    </message>
    <message>
        <source>Email address:</source>
        <translation>Correo electrónico:</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Idioma:</translation>
    </message>
    <message>
        <source>Timezone:</source>
        <translation>Zona horaria:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Usuario:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Contraseña:</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Conexión</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Servidor:</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Preferencias</translation>
    </message>
    <message>
        <source>Account Name:</source>
        <translation>Nombre de cuenta:</translation>
    </message>
    <message>
        <source>Lock...</source>
        <translation>Bloquear...</translation>
    </message>
    <message>
        <source>Allow ## to reset my password</source>
        <translation>Permitir que ## restablezca mi contraseña</translation>
    </message>
    <message>
        <source>Unlock automatically at startup</source>
        <translation>Desbloquear automáticamente al iniciar</translation>
    </message>
    <message>
        <source>Allow %1 to reset my password</source>
        <translation>Permitir que %1 restablezca mi contraseña</translation>
    </message>
    <message>
        <source>Allow %1 to view file names</source>
        <translation>Permitir que %1 vea los nombres de archivo</translation>
    </message>
    <message>
        <source>Couldn't change whether file names may be viewed.</source>
        <translation>No se pudo cambiar si se pueden ver los nombres de archivo.</translation>
    </message>
    <message>
        <source>Couldn't change whether the application unlocks automatically.</source>
        <translation>No se pudo cambiar si la aplicación se desbloquea automáticamente.</translation>
    </message>
    <message>
        <source>Do you want to continue?</source>
        <translation>¿Desea continuar?</translation>
    </message>
    <message>
        <source>Scheduled backups will no longer run in the background.</source>
        <translation>Las copias programadas dejarán de ejecutarse en segundo plano.</translation>
    </message>
    <message>
        <source>Scheduled backups will still run in the background.</source>
        <translation>Las copias programadas seguirán ejecutándose en segundo plano.</translation>
    </message>
    <message>
        <source>This action will disconnect you from the server.</source>
        <translation>Esta acción le desconectará del servidor.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>Esta acción bloqueará la aplicación, de modo que se necesitará su contraseña para abrirla.</translation>
    </message>
</context>
<context>
    <name>HeldChangesBox</name>
    <message>
        <source>Some of your changes have not been saved to the server yet.</source>
        <translation>Algunos de sus cambios aún no se han guardado en el servidor.</translation>
    </message>
    <message>
        <source>Send them now, keep them on this computer to be sent the next time you sign in to this account on this server, or discard them?</source>
        <translation>¿Enviarlos ahora, conservarlos en este equipo para enviarlos la próxima vez que inicie sesión en esta cuenta en este servidor, o descartarlos?</translation>
    </message>
    <message>
        <source>They could not be sent.</source>
        <translation>No se pudieron enviar.</translation>
    </message>
    <message>
        <source>Send now</source>
        <translation>Enviar ahora</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Conservar</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Descartar</translation>
    </message>
    <message>
        <source>Couldn't keep your changes on this computer.</source>
        <translation>No se pudieron conservar sus cambios en este equipo.</translation>
    </message>
</context>
<context>
    <name>DashboardFrame</name>
    <message>
        <source>Quota</source>
        <translation>Cuota</translation>
    </message>
    <message>
        <source>News</source>
        <translation>Noticias</translation>
    </message>
    <message>
        <source>Couldn't load news</source>
        <translation>No se pudieron cargar las noticias</translation>
    </message>
    <message>
        <source>Want to protect more data?</source>
        <translation>¿Quiere proteger más datos?</translation>
    </message>
    <message>
        <source>Add a new Protected Item</source>
        <translation>Añadir un nuevo elemento protegido</translation>
    </message>
    <message>
        <source>Protecting %1 of %2 allowed</source>
        <translation>Protegiendo %1 de %2 permitidos</translation>
    </message>
    <message>
        <source>Protecting %1 devices of %2 allowed</source>
        <translation>Protegiendo %1 dispositivos de %2 permitidos</translation>
    </message>
    <message>
        <source>Storing %1 of %2 allowed</source>
        <translation>Almacenando %1 de %2 permitidos</translation>
    </message>
    <message>
        <source>You have no Protected Items!
Get started by adding one</source>
        <translation>¡No tiene elementos protegidos!
Empiece añadiendo uno</translation>
    </message>
    <message>
        <source>Dashboard</source>
        <translation>Panel</translation>
    </message>
</context>
<context>
    <name>UserChangePasswordDialog</name>
    <message>
        <source>Change password</source>
        <translation>Cambiar contraseña</translation>
    </message>
    <message>
        <source>Current password is incorrect</source>
        <translation>La contraseña actual es incorrecta</translation>
    </message>
    <message>
        <source>Current password:</source>
        <translation>Contraseña actual:</translation>
    </message>
    <message>
        <source>Failed to change password.</source>
        <translation>No se pudo cambiar la contraseña.</translation>
    </message>
    <message>
        <source>New password must be at least 8 characters</source>
        <translation>La nueva contraseña debe tener al menos 8 caracteres</translation>
    </message>
    <message>
        <source>New password:</source>
        <translation>Nueva contraseña:</translation>
    </message>
    <message>
        <source>Re-enter password:</source>
        <translation>Repita la contraseña:</translation>
    </message>
    <message>
        <source>Re-entered password does not match</source>
        <translation>La contraseña repetida no coincide</translation>
    </message>
    <message>
        <source>The application will log out after changing password.</source>
        <translation>La aplicación cerrará la sesión después de cambiar la contraseña.</translation>
    </message>
    <message>
        <source>Working, please wait...</source>
        <translation>Procesando, espere...</translation>
    </message>
</context>
</TS>
