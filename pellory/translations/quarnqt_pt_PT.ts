<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_PT" sourcelanguage="en_US">
<context>
    <name>CommandWorker</name>
    <message>
        <source>Failed to launch helper binary: %1 (%2)</source>
        <translation>Falha ao iniciar o programa auxiliar: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>ErrorDialog</name>
    <message>
        <source>Error</source>
        <translation>Erro</translation>
    </message>
</context>
<context>
    <name>QuarnQT</name>
    <message>
        <source>Couldn't find application component!</source>
        <translation>Não foi possível encontrar um componente da aplicação!</translation>
    </message>
    <message>
        <source>Lost connection to local service.</source>
        <translation>Ligação ao serviço local perdida.</translation>
    </message>
    <message>
        <source>Couldn't start the application again.</source>
        <translation>Não foi possível reiniciar a aplicação.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>Esta ação bloqueia a aplicação, sendo necessária a sua palavra-passe para a abrir.</translation>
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
        <translation>Domingo</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Segunda-feira</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Terça-feira</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Quarta-feira</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Quinta-feira</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Sexta-feira</translation>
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
        <translation>%1 às %2</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Ontem</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 em %2</translation>
    </message>
    <message>
        <source>%1 in %2</source>
        <translation>%1 em %2</translation>
    </message>
    <message>
        <source>Today at %1</source>
        <translation>Hoje às %1</translation>
    </message>
    <message>
        <source>Yesterday at %1</source>
        <translation>Ontem às %1</translation>
    </message>
</context>
<context>
    <name>ProfileManager</name>
    <message>
        <source>Malformed response from the server.</source>
        <translation>Resposta do servidor mal formada.</translation>
    </message>
    <message>
        <source>Username mismatch.</source>
        <translation>O nome de utilizador não corresponde.</translation>
    </message>
    <message>
        <source>Failed to save changes to the server!</source>
        <translation>Falha ao guardar as alterações no servidor!</translation>
    </message>
</context>
<context>
    <name>utilQuarn</name>
    <message>
        <source>Success</source>
        <translation>Sucesso</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Em execução</translation>
    </message>
    <message>
        <source>Running (revived)</source>
        <translation>Em execução (retomado)</translation>
    </message>
    <message>
        <source>Timed out</source>
        <translation>Tempo esgotado</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erro</translation>
    </message>
    <message>
        <source>Quota Exceeded</source>
        <translation>Quota excedida</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Perdido</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Cancelado</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Ignorado</translation>
    </message>
    <message>
        <source>Abandoned</source>
        <translation>Abandonado</translation>
    </message>
    <message>
        <source>Unknown (%1)</source>
        <translation>Desconhecido (%1)</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Cópia de segurança</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restauro</translation>
    </message>
    <message>
        <source>Cleanup</source>
        <translation>Limpeza</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Desbloqueio</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminação</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Medição</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Atualização</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importação</translation>
    </message>
    <message>
        <source>Reindex</source>
        <translation>Reindexação</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Verificação</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Manter todas as cópias de segurança para sempre</translation>
    </message>
    <message>
        <source>New Storage Vault (%1)</source>
        <translation>Novo Storage Vault (%1)</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>De hora a hora</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Diário</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Semanal</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Mensal</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Apenas uma vez</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Periódico</translation>
    </message>
    <message>
        <source>%1 minute(s) past the hour</source>
        <translation>%1 minuto(s) após a hora</translation>
    </message>
    <message>
        <source>Every %1 at %2:%3</source>
        <translation>Todas as %1 às %2:%3</translation>
    </message>
    <message>
        <source>Every month, on the %1 at %2:%3</source>
        <translation>Todos os meses, no dia %1 às %2:%3</translation>
    </message>
    <message>
        <source>Every %1</source>
        <translation>A cada %1</translation>
    </message>
    <message>
        <source>offset by %1</source>
        <translation>desviado em %1</translation>
    </message>
    <message>
        <source>New Schedule (%1)</source>
        <translation>Novo agendamento (%1)</translation>
    </message>
</context>
<context>
    <name>CommandEditor</name>
    <message>
        <source>Frame</source>
        <translation>Quadro</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Executar</translation>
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
        <translation>Depois</translation>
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
        <translation>Executar:</translation>
    </message>
    <message>
        <source>Before task</source>
        <translation>Antes da tarefa</translation>
    </message>
    <message>
        <source>After task</source>
        <translation>Depois da tarefa</translation>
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
        <translation>Formulário</translation>
    </message>
    <message>
        <source>Skip if already running</source>
        <translation>Ignorar se já estiver em execução</translation>
    </message>
    <message>
        <source>Skip this scheduled backup job if another backup job is already running for the same Protected Item and Storage Vault.</source>
        <translation>Ignorar esta cópia agendada se outra cópia já estiver em execução para o mesmo Protected Item e Storage Vault.</translation>
    </message>
    <message>
        <source>Cancel if still running after:</source>
        <translation>Cancelar se ainda estiver em execução após:</translation>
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
        <translation>Limitar velocidade do Storage Vault:</translation>
    </message>
    <message>
        <source> MB/s</source>
        <translation> MB/s</translation>
    </message>
    <message>
        <source>Limit backup to use only 1 disk thread</source>
        <translation>Limitar a cópia a 1 thread de disco</translation>
    </message>
    <message>
        <source>Prefer temporary files instead of RAM (slower)</source>
        <translation>Preferir ficheiros temporários em vez de RAM (mais lento)</translation>
    </message>
    <message>
        <source>Allow backup of zero files to succeed</source>
        <translation>Permitir que cópia sem ficheiros tenha sucesso</translation>
    </message>
</context>
<context>
    <name>ScheduleEditorDialog</name>
    <message>
        <source>Schedule</source>
        <translation>Agendamento</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>De hora a hora</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Diário</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Semanal</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Mensal</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Apenas uma vez</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Periódico</translation>
    </message>
    <message>
        <source>Minutes past hour:</source>
        <translation>Minutos após a hora:</translation>
    </message>
    <message>
        <source>Hour:</source>
        <translation>Hora:</translation>
    </message>
    <message>
        <source>Day of week:</source>
        <translation>Dia da semana:</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>Dom</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>Seg</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>Ter</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>Qua</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>Qui</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Sex</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Sáb</translation>
    </message>
    <message>
        <source>Day of month:</source>
        <translation>Dia do mês:</translation>
    </message>
    <message>
        <source>Date (once only):</source>
        <translation>Data (apenas uma vez):</translation>
    </message>
    <message>
        <source>Frequency:</source>
        <translation>Frequência:</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>Desvio:</translation>
    </message>
    <message>
        <source> minute(s)</source>
        <translation> minuto(s)</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Próxima</translation>
    </message>
    <message>
        <source>none</source>
        <translation>nenhuma</translation>
    </message>
</context>
<context>
    <name>BackupRuleEditorDialog</name>
    <message>
        <source>General</source>
        <translation>Geral</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Horário</translation>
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
        <translation>Descrição</translation>
    </message>
    <message>
        <source>Also run:</source>
        <translation>Executar também:</translation>
    </message>
    <message>
        <source>When PC starts</source>
        <translation>Ao iniciar o PC</translation>
    </message>
    <message>
        <source>When PC starts, if the last job was Missed</source>
        <translation>Ao iniciar o PC, se a última tarefa foi falhada</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>desconhecido</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Agendamento</translation>
    </message>
</context>
<context>
    <name>RetentionRangeEditor</name>
    <message>
        <source>Retention Range</source>
        <translation>Intervalo de retenção</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Intervalo</translation>
    </message>
    <message>
        <source>Last [...] backups</source>
        <translation>Últimas [...] cópias</translation>
    </message>
    <message>
        <source>All backups in the last [...]</source>
        <translation>Todas as cópias dos últimos [...]</translation>
    </message>
    <message>
        <source>All backups newer than a specific date</source>
        <translation>Todas as cópias após uma data específica</translation>
    </message>
    <message>
        <source>One backup each day, for the last [...] days</source>
        <translation>Uma cópia por dia, nos últimos [...] dias</translation>
    </message>
    <message>
        <source>One backup each week, for the last [...] weeks</source>
        <translation>Uma cópia por semana, nas últimas [...] semanas</translation>
    </message>
    <message>
        <source>One backup each month, for the last [...] months</source>
        <translation>Uma cópia por mês, nos últimos [...] meses</translation>
    </message>
    <message>
        <source>Backups:</source>
        <translation>Cópias:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Data:</translation>
    </message>
    <message>
        <source>Days:</source>
        <translation>Dias:</translation>
    </message>
    <message>
        <source>Weeks:</source>
        <translation>Semanas:</translation>
    </message>
    <message>
        <source>every</source>
        <translation>todas as</translation>
    </message>
    <message>
        <source>Months:</source>
        <translation>Meses:</translation>
    </message>
    <message>
        <source>on day</source>
        <translation>no dia</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>domingo</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>segunda-feira</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>terça-feira</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>quarta-feira</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>quinta-feira</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>sexta-feira</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>sábado</translation>
    </message>
</context>
<context>
    <name>RetentionPolicyEditor</name>
    <message>
        <source>Retention Policy</source>
        <translation>Política de retenção</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Retenção</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Manter todas as cópias para sempre</translation>
    </message>
    <message>
        <source>Only keep...</source>
        <translation>Manter apenas...</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Intervalo</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>Sign in</source>
        <translation>Iniciar sessão</translation>
    </message>
</context>
<context>
    <name>BackgroundedTrayIcon</name>
    <message>
        <source>Logged in as %1</source>
        <translation>Sessão iniciada como %1</translation>
    </message>
    <message>
        <source>Not logged in</source>
        <translation>Sessão não iniciada</translation>
    </message>
    <message>
        <source>Show interface...</source>
        <translation>Mostrar interface...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Sair</translation>
    </message>
</context>
<context>
    <name>ProgressBarModel</name>
    <message>
        <source>Starting...</source>
        <translation>A iniciar...</translation>
    </message>
    <message>
        <source>[%1] Item %2 (%3) of %4 (%5)</source>
        <translation>[%1] Item %2 (%3) de %4 (%5)</translation>
    </message>
    <message>
        <source>%1 error(s)</source>
        <translation>%1 erro(s)</translation>
    </message>
    <message>
        <source>Item %1 (%2)</source>
        <translation>Item %1 (%2)</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>A cancelar...</translation>
    </message>
    <message>
        <source>Working...</source>
        <translation>A trabalhar...</translation>
    </message>
    <message>
        <source>Failed (exit code %1)</source>
        <translation>Falhou (código de saída %1)</translation>
    </message>
</context>
<context>
    <name>SourceEditorDialog</name>
    <message>
        <source>Protected Item</source>
        <translation>Item protegido</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Geral</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Itens</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Comandos</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Agendamento</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Retenção</translation>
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
        <translation>Cofre de armazenamento</translation>
    </message>
    <message>
        <source>Policy</source>
        <translation>Política</translation>
    </message>
    <message>
        <source>Revert to default</source>
        <translation>Repor a predefinição</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Editar...</translation>
    </message>
    <message>
        <source>Any custom Retention policies will override the default policy for the Storage Vault.</source>
        <translation>As políticas de retenção personalizadas substituem a política predefinida do cofre de armazenamento.</translation>
    </message>
    <message>
        <source>Couldn't load this Protected Item.</source>
        <translation>Não foi possível carregar este item protegido.</translation>
    </message>
    <message>
        <source>Unrecognized Protected Item type '%1'</source>
        <translation>Tipo de item protegido não reconhecido '%1'</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>desconhecido</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(predefinição)</translation>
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
        <translation>Caminho</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Opções:</translation>
    </message>
    <message>
        <source>Take filesystem snapshot</source>
        <translation>Criar instantâneo do sistema de ficheiros</translation>
    </message>
    <message>
        <source>Always re-scan unchanged files</source>
        <translation>Reanalisar sempre ficheiros inalterados</translation>
    </message>
    <message>
        <source>I confirm EFS keys are exported</source>
        <translation>Confirmo que as chaves EFS foram exportadas</translation>
    </message>
    <message>
        <source>Choose items...</source>
        <translation>Escolher itens...</translation>
    </message>
    <message>
        <source>Add single file...</source>
        <translation>Adicionar ficheiro...</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Excluir...</translation>
    </message>
    <message>
        <source>Add single folder...</source>
        <translation>Adicionar pasta...</translation>
    </message>
    <message>
        <source>Log in to network share</source>
        <translation>Iniciar sessão na partilha de rede</translation>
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
        <translation>Excluir (expressão regular)</translation>
    </message>
    <message>
        <source>Network credentials</source>
        <translation>Credenciais de rede</translation>
    </message>
    <message>
        <source>Log in to %1 as user '%2'</source>
        <translation>Iniciar sessão em %1 como utilizador '%2'</translation>
    </message>
</context>
<context>
    <name>TreeFileFolderPicker</name>
    <message>
        <source>Select...</source>
        <translation>Selecionar...</translation>
    </message>
    <message>
        <source>Select files and folders to back up:</source>
        <translation>Selecione os ficheiros e pastas a copiar:</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Opções</translation>
    </message>
    <message>
        <source>Browse UNC path</source>
        <translation>Procurar caminho UNC</translation>
    </message>
    <message>
        <source>Show hidden files</source>
        <translation>Mostrar ficheiros ocultos</translation>
    </message>
    <message>
        <source>Calculating size...</source>
        <translation>A calcular o tamanho...</translation>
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
        <translation>Mais de %1</translation>
    </message>
    <message>
        <source>Enter path:</source>
        <translation>Introduza o caminho:</translation>
    </message>
</context>
<context>
    <name>WinSmbCredentialsDialog</name>
    <message>
        <source>Network</source>
        <translation>Rede</translation>
    </message>
    <message>
        <source>Network share:</source>
        <translation>Partilha de rede:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Utilizador:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Palavra-passe:</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Repor</translation>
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
        <translation>Expressão regular</translation>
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
        <translation>Pasta de trabalho:</translation>
    </message>
    <message>
        <source>Save as:</source>
        <translation>Guardar como:</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(predefinição)</translation>
    </message>
</context>
<context>
    <name>SystemStateEngineFrame</name>
    <message>
        <source>Spool volume:</source>
        <translation>Volume de spool:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>Predefinição (C:\)</translation>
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
        <translation>Volume de spool:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>Predefinição (C:\)</translation>
    </message>
    <message>
        <source>Add Volume...</source>
        <translation>Adicionar volume...</translation>
    </message>
    <message>
        <source>Add all critical volumes</source>
        <translation>Adicionar todos os volumes críticos</translation>
    </message>
    <message>
        <source>Volume %1</source>
        <translation>Volume %1</translation>
    </message>
    <message>
        <source>Enter volume:</source>
        <translation>Introduza o volume:</translation>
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
