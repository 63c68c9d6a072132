<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR" sourcelanguage="en_US">
<context>
    <name>IconButton</name>
    <message>
        <source>Add</source>
        <translation>Adicionar</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remover</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Atualizar</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Voltar</translation>
    </message>
</context>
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
        <translation>Não foi possível encontrar um componente do aplicativo!</translation>
    </message>
    <message>
        <source>Lost connection to local service.</source>
        <translation>Conexão com o serviço local perdida.</translation>
    </message>
    <message>
        <source>Couldn't start the application again.</source>
        <translation>Não foi possível reiniciar o aplicativo.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>Esta ação bloqueará o aplicativo, e sua senha será exigida para abri-lo.</translation>
    </message>
    <message>
        <source>The local service did not answer in time.</source>
        <translation>O serviço local não respondeu a tempo.</translation>
    </message>
    <message>
        <source>No answer came within %1 seconds.</source>
        <translation>Nenhuma resposta chegou em %1 segundos.</translation>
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
        <translation>%1º</translation>
    </message>
    <message>
        <source>%1nd</source>
        <translation>%1º</translation>
    </message>
    <message>
        <source>%1rd</source>
        <translation>%1º</translation>
    </message>
    <message>
        <source>%1th</source>
        <translation>%1º</translation>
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
        <translation>Resposta do servidor malformada.</translation>
    </message>
    <message>
        <source>Username mismatch.</source>
        <translation>O nome de usuário não corresponde.</translation>
    </message>
    <message>
        <source>Failed to save changes to the server!</source>
        <translation>Falha ao salvar as alterações no servidor!</translation>
    </message>
    <message>
        <source>Storage Vault "%1"</source>
        <translation>Cofre de armazenamento "%1"</translation>
    </message>
    <message>
        <source>Protected Item "%1"</source>
        <translation>Item protegido "%1"</translation>
    </message>
    <message>
        <source>Account settings</source>
        <translation>Configurações da conta</translation>
    </message>
    <message>
        <source>The server's current profile could not be fetched, so your changes were not sent.</source>
        <translation>Não foi possível obter o perfil atual do servidor, portanto suas alterações não foram enviadas.</translation>
    </message>
    <message>
        <source>The profile was changed elsewhere twice while your changes were being sent.</source>
        <translation>O perfil foi alterado em outro lugar duas vezes enquanto suas alterações eram enviadas.</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer; your rename was not saved.</source>
        <translation>%1 foi excluído em outro computador; sua renomeação não foi salva.</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer; your changes to it were not saved.</source>
        <translation>%1 foi excluído em outro computador; suas alterações nele não foram salvas.</translation>
    </message>
    <message>
        <source>%1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>%1 foi alterado em outro computador; essa alteração foi mantida e a sua não foi salva.</translation>
    </message>
    <message>
        <source>Your account settings were changed on another computer; that change was kept and yours was not saved.</source>
        <translation>As configurações da sua conta foram alteradas em outro computador; essa alteração foi mantida e a sua não foi salva.</translation>
    </message>
    <message>
        <source>Storage Vault "%1" was deleted on another computer; your schedule for it was not saved.</source>
        <translation>O cofre de armazenamento "%1" foi excluído em outro computador; seu agendamento para ele não foi salvo.</translation>
    </message>
    <message>
        <source>Your account settings</source>
        <translation>As configurações da sua conta</translation>
    </message>
    <message>
        <source>The schedule of "%1" was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>O agendamento de "%1" foi alterado em outro computador; essa alteração foi mantida e a sua não foi salva.</translation>
    </message>
    <message>
        <source>A retention range of %1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Um intervalo de retenção de %1 foi alterado em outro computador; essa alteração foi mantida e a sua não foi salva.</translation>
    </message>
    <message>
        <source>An e-mail address in your account settings was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Um endereço de e-mail nas configurações da sua conta foi alterado em outro computador; essa alteração foi mantida e a sua não foi salva.</translation>
    </message>
    <message>
        <source>A command run before or after backups of %1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Um comando executado antes ou depois dos backups de %1 foi alterado em outro computador; essa alteração foi mantida e a sua não foi salva.</translation>
    </message>
    <message>
        <source>A time of the schedule "%1" that you removed was changed on another computer; it was kept as changed there.</source>
        <translation>Um horário do agendamento "%1" que você removeu foi alterado em outro computador; ele foi mantido como alterado lá.</translation>
    </message>
    <message>
        <source>An entry of %1 that you removed was changed on another computer; it was kept as changed there.</source>
        <translation>Uma entrada de %1 que você removeu foi alterada em outro computador; ela foi mantida como alterada lá.</translation>
    </message>
    <message>
        <source>An entry you removed from your account settings was changed on another computer; it was kept as changed there.</source>
        <translation>Uma entrada que você removeu das configurações da conta foi alterada em outro computador; ela foi mantida como alterada lá.</translation>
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
        <translation>Cota excedida</translation>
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
        <translation>Backup</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restauração</translation>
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
        <translation>Exclusão</translation>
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
        <translation>Manter todos os backups para sempre</translation>
    </message>
    <message>
        <source>New Storage Vault (%1)</source>
        <translation>Novo cofre de armazenamento (%1)</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>De hora em hora</translation>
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
        <translation>Toda %1 às %2:%3</translation>
    </message>
    <message>
        <source>Every month, on the %1 at %2:%3</source>
        <translation>Todo mês, no dia %1 às %2:%3</translation>
    </message>
    <message>
        <source>Every %1</source>
        <translation>A cada %1</translation>
    </message>
    <message>
        <source>offset by %1</source>
        <translation>deslocado em %1</translation>
    </message>
    <message>
        <source>New Schedule (%1)</source>
        <translation>Novo agendamento (%1)</translation>
    </message>
    <message>
        <source>New Protected Item (%1)</source>
        <translation>Novo item protegido (%1)</translation>
    </message>
    <message>
        <source>The file name %1 holds a line break and cannot be selected; restore its folder instead.</source>
        <translation>O nome de arquivo %1 contém uma quebra de linha e não pode ser selecionado; restaure a pasta dele.</translation>
    </message>
    <message>
        <source>The file name %1 holds a line break and cannot be selected for removal.</source>
        <translation>O nome de arquivo %1 contém uma quebra de linha e não pode ser selecionado para remoção.</translation>
    </message>
    <message>
        <source>The password holds a line break and cannot be passed on.</source>
        <translation>A senha contém uma quebra de linha e não pode ser repassada.</translation>
    </message>
    <message>
        <source>%1 backup job(s)</source>
        <translation>%1 backup(s)</translation>
    </message>
    <message>
        <source>Backup jobs since %1</source>
        <translation>Backups desde %1</translation>
    </message>
    <message>
        <source>%1 day(s)</source>
        <translation>%1 dia(s)</translation>
    </message>
    <message>
        <source>%1 week(s)</source>
        <translation>%1 semana(s)</translation>
    </message>
    <message>
        <source>%1 month(s)</source>
        <translation>%1 mês(es)</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(nenhum)</translation>
    </message>
    <message>
        <source>One backup daily, for the last %1 day(s)</source>
        <translation>Um backup por dia, nos últimos %1 dia(s)</translation>
    </message>
    <message>
        <source>One backup monthly on the %2, for the last %1 month(s)</source>
        <translation>Um backup por mês no dia %2, nos últimos %1 mês(es)</translation>
    </message>
    <message>
        <source>One backup weekly every %2, for the last %1 week(s)</source>
        <translation>Um backup por semana a cada %2, nas últimas %1 semana(s)</translation>
    </message>
    <message>
        <source>Keep nothing (WARNING)</source>
        <translation>Não manter nada (AVISO)</translation>
    </message>
    <message>
        <source>Keep %1</source>
        <translation>Manter: %1</translation>
    </message>
    <message>
        <source>Keep (%1 rules)</source>
        <translation>Manter (%1 regras)</translation>
    </message>
    <message>
        <source>Files and Folders</source>
        <translation>Arquivos e pastas</translation>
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
        <translation>Saída de programa</translation>
    </message>
    <message>
        <source>Windows Server System State</source>
        <translation>Estado do sistema do Windows Server</translation>
    </message>
    <message>
        <source>Windows System Backup</source>
        <translation>Backup do sistema Windows</translation>
    </message>
    <message>
        <source>Application-Aware Writer</source>
        <translation>Gravador com reconhecimento de aplicativo</translation>
    </message>
    <message>
        <source>Microsoft Hyper-V</source>
        <translation>Microsoft Hyper-V</translation>
    </message>
    <message>
        <source>Disk Image</source>
        <translation>Imagem de disco</translation>
    </message>
    <message>
        <source>Not saved yet</source>
        <translation>Ainda não salvo</translation>
    </message>
    <message>
        <source>Your changes are not on the server yet: they are sent when it answers again.</source>
        <translation>Suas alterações ainda não estão no servidor: elas são enviadas quando ele responder novamente.</translation>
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
        <translation>Ignorar este backup agendado se outro backup já estiver em execução para o mesmo item protegido e o mesmo cofre de armazenamento.</translation>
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
        <translation>Limitar a velocidade do cofre de armazenamento:</translation>
    </message>
    <message>
        <source> MB/s</source>
        <translation> MB/s</translation>
    </message>
    <message>
        <source>Limit backup to use only 1 disk thread</source>
        <translation>Limitar o backup a 1 thread de disco</translation>
    </message>
    <message>
        <source>Prefer temporary files instead of RAM (slower)</source>
        <translation>Preferir arquivos temporários em vez de RAM (mais lento)</translation>
    </message>
    <message>
        <source>Allow backup of zero files to succeed</source>
        <translation>Permitir que backup sem arquivos tenha sucesso</translation>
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
        <translation>De hora em hora</translation>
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
        <translation>Deslocamento:</translation>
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
        <translation>Item protegido:</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>Cofre de armazenamento:</translation>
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
        <translation>Ao iniciar o PC, se a última tarefa foi perdida</translation>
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
        <translation>Últimos [...] backups</translation>
    </message>
    <message>
        <source>All backups in the last [...]</source>
        <translation>Todos os backups dos últimos [...]</translation>
    </message>
    <message>
        <source>All backups newer than a specific date</source>
        <translation>Todos os backups após uma data específica</translation>
    </message>
    <message>
        <source>One backup each day, for the last [...] days</source>
        <translation>Um backup por dia, nos últimos [...] dias</translation>
    </message>
    <message>
        <source>One backup each week, for the last [...] weeks</source>
        <translation>Um backup por semana, nas últimas [...] semanas</translation>
    </message>
    <message>
        <source>One backup each month, for the last [...] months</source>
        <translation>Um backup por mês, nos últimos [...] meses</translation>
    </message>
    <message>
        <source>Backups:</source>
        <translation>Backups:</translation>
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
        <translation>toda</translation>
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
    <message>
        <source>Choose at least one day, week or month.</source>
        <translation>Escolha pelo menos um dia, uma semana ou um mês.</translation>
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
        <translation>Manter todos os backups para sempre</translation>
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
        <source>The server did not accept this user name and password.</source>
        <translation>O servidor não aceitou este nome de usuário e esta senha.</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Entrar</translation>
    </message>
    <message>
        <source>Only an administrator of this computer can sign it in to another account.</source>
        <translation>Somente um administrador deste computador pode conectá-lo a outra conta.</translation>
    </message>
    <message>
        <source>Too many wrong passwords were tried from your account on this computer. Please try again in a few minutes.</source>
        <translation>Muitas senhas erradas foram tentadas a partir da sua conta neste computador. Tente novamente em alguns minutos.</translation>
    </message>
    <message>
        <source>Since the update, each account of this computer chooses automatic unlocking for itself. To unlock automatically again, sign in and turn it on in your account settings.</source>
        <translation>Desde a atualização, cada conta deste computador escolhe por si mesma o desbloqueio automático. Para desbloquear automaticamente de novo, entre e ative-o nas configurações da sua conta.</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Nome de usuário</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Senha</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Servidor</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Registrar</translation>
    </message>
    <message>
        <source>&amp;Sign in</source>
        <translation>&amp;Entrar</translation>
    </message>
    <message>
        <source>&amp;Signing in...</source>
        <translation>&amp;Entrando...</translation>
    </message>
    <message>
        <source>Show advanced options</source>
        <translation>Mostrar opções avançadas</translation>
    </message>
    <message>
        <source>Couldn't log in.</source>
        <translation>Não foi possível entrar.</translation>
    </message>
    <message>
        <source>This computer was signed out. Sign in again to go on backing it up.</source>
        <translation>Este computador foi desconectado. Entre novamente para continuar fazendo o backup dele.</translation>
    </message>
</context>
<context>
    <name>BackgroundedTrayIcon</name>
    <message>
        <source>Logged in as %1</source>
        <translation>Conectado como %1</translation>
    </message>
    <message>
        <source>Not logged in</source>
        <translation>Não conectado</translation>
    </message>
    <message>
        <source>Show interface...</source>
        <translation>Mostrar interface...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Sair</translation>
    </message>
    <message>
        <source>Your changes wait to be sent to the server.</source>
        <translation>Suas alterações aguardam o envio ao servidor.</translation>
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
        <translation>Cancelando...</translation>
    </message>
    <message>
        <source>Working...</source>
        <translation>Trabalhando...</translation>
    </message>
    <message>
        <source>Failed (exit code %1)</source>
        <translation>Falhou (código de saída %1)</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Cancelado</translation>
    </message>
    <message>
        <source>1 error</source>
        <translation>1 erro</translation>
    </message>
    <message>
        <source>%1 errors</source>
        <translation>%1 erros</translation>
    </message>
    <message>
        <source>Sent %1, Received %2</source>
        <translation>Enviado %1, recebido %2</translation>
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
        <translation>Reverter para o padrão</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Editar...</translation>
    </message>
    <message>
        <source>Any custom Retention policies will override the default policy for the Storage Vault.</source>
        <translation>Políticas de retenção personalizadas substituem a política padrão do cofre de armazenamento.</translation>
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
        <translation>(padrão)</translation>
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
        <translation>Criar snapshot do sistema de arquivos</translation>
    </message>
    <message>
        <source>Always re-scan unchanged files</source>
        <translation>Sempre reexaminar arquivos inalterados</translation>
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
        <translation>Adicionar arquivo...</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Ignorar...</translation>
    </message>
    <message>
        <source>Add single folder...</source>
        <translation>Adicionar pasta...</translation>
    </message>
    <message>
        <source>Log in to network share</source>
        <translation>Entrar no compartilhamento de rede</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Incluir</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Ignorar</translation>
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
        <translation>Entrar em %1 como usuário '%2'</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Formulário</translation>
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
        <translation>Selecione arquivos e pastas para backup:</translation>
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
        <translation>Mostrar arquivos ocultos</translation>
    </message>
    <message>
        <source>Calculating size...</source>
        <translation>Calculando tamanho...</translation>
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
        <translation>Digite o caminho:</translation>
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
        <translation>Compartilhamento de rede:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Usuário:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Senha:</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Redefinir</translation>
    </message>
</context>
<context>
    <name>FileItemEditorDialog</name>
    <message>
        <source>Exclude</source>
        <translation>Ignorar</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Ignorar...</translation>
    </message>
    <message>
        <source>Regular expression</source>
        <translation>Expressão regular</translation>
    </message>
    <message>
        <source>Enter a path or a pattern to exclude.</source>
        <translation>Digite um caminho ou um padrão para excluir.</translation>
    </message>
    <message>
        <source>e.g.
- single-file.doc
- path/to/a/single-file.doc
- .cache
- /var/tmp
- *.avi
- download.r[0-9][0-9]</source>
        <translation>ex.:
- arquivo-unico.doc
- caminho/para/arquivo-unico.doc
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
        <translation>Diretório de trabalho:</translation>
    </message>
    <message>
        <source>Save as:</source>
        <translation>Salvar como:</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(padrão)</translation>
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
        <translation>Volume de spool:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>Padrão (C:\)</translation>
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
        <translation>Padrão (C:\)</translation>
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
        <translation>Digite o volume:</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Not yet run</source>
        <translation>Ainda não executado</translation>
    </message>
    <message>
        <source>No schedule</source>
        <translation>Sem agendamento</translation>
    </message>
    <message>
        <source>Next %1</source>
        <translation>Próximo %1</translation>
    </message>
    <message>
        <source>Uninitialized</source>
        <translation>Não inicializado</translation>
    </message>
    <message>
        <source>Storing %1 / %2</source>
        <translation>Armazenando %1 / %2</translation>
    </message>
    <message>
        <source>Storing %1</source>
        <translation>Armazenando %1</translation>
    </message>
    <message>
        <source>Logged in</source>
        <translation>Conectado</translation>
    </message>
    <message>
        <source>Protecting %1</source>
        <translation>Protegendo %1</translation>
    </message>
    <message>
        <source>Couldn't save changes.</source>
        <translation>Não foi possível salvar as alterações.</translation>
    </message>
    <message>
        <source>Your changes are kept on this computer. Retry now, or they are sent with the next save.</source>
        <translation>Suas alterações são mantidas neste computador. Tente novamente agora, ou elas serão enviadas no próximo salvamento.</translation>
    </message>
    <message>
        <source>Saving changes...</source>
        <translation>Salvando alterações...</translation>
    </message>
    <message>
        <source>Refreshing details...</source>
        <translation>Atualizando detalhes...</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Operação</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Excluir</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the Protected Item "%1"?</source>
        <translation>Tem certeza de que deseja remover o item protegido "%1"?</translation>
    </message>
    <message>
        <source>Backup Options</source>
        <translation>Opções de backup</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the storage vault "%1"?</source>
        <translation>Tem certeza de que deseja remover o cofre de armazenamento "%1"?</translation>
    </message>
    <message>
        <source>Removing a storage vault will make it impossible to restore data!</source>
        <translation>Remover um cofre de armazenamento tornará impossível restaurar os dados!</translation>
    </message>
    <message>
        <source>No Storage Vaults are available for restore.</source>
        <translation>Nenhum cofre de armazenamento está disponível para restauração.</translation>
    </message>
    <message>
        <source>The help site has opened in your web browser.</source>
        <translation>O site de ajuda foi aberto no seu navegador.</translation>
    </message>
    <message>
        <source>Some of your changes were not saved.</source>
        <translation>Algumas de suas alterações não foram salvas.</translation>
    </message>
    <message>
        <source>These settings were changed elsewhere while you edited them. The other change was kept:</source>
        <translation>Estas configurações foram alteradas em outro lugar enquanto você as editava. A outra alteração foi mantida:</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restauração</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Histórico</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Conta</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ajuda</translation>
    </message>
    <message>
        <source>Overview</source>
        <translation>Visão geral</translation>
    </message>
    <message>
        <source>Protected Items</source>
        <translation>Itens protegidos</translation>
    </message>
    <message>
        <source>Add Protected Item</source>
        <translation>Adicionar item protegido</translation>
    </message>
    <message>
        <source>Storage Vaults</source>
        <translation>Cofres de armazenamento</translation>
    </message>
    <message>
        <source>Add Storage Vault</source>
        <translation>Adicionar cofre de armazenamento</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Dispositivos</translation>
    </message>
    <message>
        <source>Account...</source>
        <translation>Conta...</translation>
    </message>
    <message>
        <source>Change account settings</source>
        <translation>Alterar as configurações da conta</translation>
    </message>
    <message>
        <source>Scan for other installed products</source>
        <translation>Procurar outros produtos instalados</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Software</translation>
    </message>
    <message>
        <source>Version %1 "%2"</source>
        <translation>Versão %1 "%2"</translation>
    </message>
    <message>
        <source>Refreshing...</source>
        <translation>Atualizando...</translation>
    </message>
    <message>
        <source>Import...</source>
        <translation>Importar...</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avançado</translation>
    </message>
    <message>
        <source>Apply retention rules now</source>
        <translation>Aplicar regras de retenção agora</translation>
    </message>
    <message>
        <source>Backup...</source>
        <translation>Backup...</translation>
    </message>
    <message>
        <source>Delete...</source>
        <translation>Excluir...</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Editar...</translation>
    </message>
    <message>
        <source>Export configuration</source>
        <translation>Exportar configuração</translation>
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
        <translation>Todos os bancos de dados já estão selecionados para backup.
        Para selecionar um único banco de dados, remova primeiro a entrada "Todos os itens de banco de dados".</translation>
    </message>
    <message>
        <source>Enter a single database table name:</source>
        <translation>Digite o nome de uma tabela de banco de dados:</translation>
    </message>
    <message>
        <source>All databases are already selected for backup.
To select a single database, first remove the "All database items" entry.</source>
        <translation>Todos os bancos de dados já estão selecionados para o backup.
Para selecionar um único banco de dados, remova primeiro a entrada "Todos os itens de banco de dados".</translation>
    </message>
</context>
<context>
    <name>MySQLEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formulário</translation>
    </message>
    <message>
        <source>Choose databases...</source>
        <translation>Escolher bancos de dados...</translation>
    </message>
    <message>
        <source>Choose databases</source>
        <translation>Escolher bancos de dados</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Adicionar todos os itens de banco de dados</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Adicionar um item pelo nome...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Incluir</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Ignorar</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>Todos os itens de banco de dados</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>Banco de dados '%1'</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Usuário:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Senha:</translation>
    </message>
    <message>
        <source>Authentication</source>
        <translation>Autenticação</translation>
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
        <translation>Conexão</translation>
    </message>
    <message>
        <source>Isolation:</source>
        <translation>Isolamento:</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Padrão</translation>
    </message>
    <message>
        <source>Transaction (InnoDB)</source>
        <translation>Transação (InnoDB)</translation>
    </message>
    <message>
        <source>Lock tables (InnoDB, MyISAM)</source>
        <translation>Bloquear tabelas (InnoDB, MyISAM)</translation>
    </message>
    <message>
        <source>No isolation</source>
        <translation>Sem isolamento</translation>
    </message>
    <message>
        <source>Custom mysqldump path:</source>
        <translation>Caminho personalizado do mysqldump:</translation>
    </message>
    <message>
        <source>Extra parameters:</source>
        <translation>Parâmetros adicionais:</translation>
    </message>
    <message>
        <source>Spool to disk</source>
        <translation>Armazenar em disco</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avançado</translation>
    </message>
    <message>
        <source>A warning occurred while loading this MySQL backup.</source>
        <translation>Ocorreu um aviso ao carregar este backup do MySQL.</translation>
    </message>
    <message>
        <source>Unknown MySQL isolation mode: %1</source>
        <translation>Modo de isolamento do MySQL desconhecido: %1</translation>
    </message>
    <message>
        <source>Select a custom mysqldump binary...</source>
        <translation>Selecione um binário personalizado do mysqldump...</translation>
    </message>
</context>
<context>
    <name>MSSQLEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formulário</translation>
    </message>
    <message>
        <source>Choose tables...</source>
        <translation>Escolher tabelas...</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Adicionar todos os itens de banco de dados</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Adicionar um item pelo nome...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Incluir</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Ignorar</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>Todos os itens de banco de dados</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>Banco de dados '%1'</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Servidor:</translation>
    </message>
    <message>
        <source>Instance name</source>
        <translation>Nome da instância</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Autenticação:</translation>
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
        <translation>Usuário</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Senha</translation>
    </message>
    <message>
        <source>Backup type:</source>
        <translation>Tipo de backup:</translation>
    </message>
    <message>
        <source>Full (copy only)</source>
        <translation>Completo (somente cópia)</translation>
    </message>
    <message>
        <source>Full (base image)</source>
        <translation>Completo (imagem base)</translation>
    </message>
    <message>
        <source>Differential increment</source>
        <translation>Incremento diferencial</translation>
    </message>
    <message>
        <source>Log (truncating)</source>
        <translation>Log (truncando)</translation>
    </message>
    <message>
        <source>Log (no truncation)</source>
        <translation>Log (sem truncar)</translation>
    </message>
</context>
<context>
    <name>ExchangeEDBEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formulário</translation>
    </message>
    <message>
        <source>Choose tables...</source>
        <translation>Escolher tabelas...</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Adicionar todos os itens de banco de dados</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Adicionar um item pelo nome...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Incluir</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Ignorar</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>Todos os itens de banco de dados</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>Banco de dados '%1'</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modo:</translation>
    </message>
    <message>
        <source>EDB and logs, truncate ("FULL")</source>
        <translation>EDB e logs, truncar ("FULL")</translation>
    </message>
    <message>
        <source>EDB and logs, no truncate ("COPY")</source>
        <translation>EDB e logs, sem truncar ("COPY")</translation>
    </message>
    <message>
        <source>Logs only, truncate ("INCREMENTAL")</source>
        <translation>Somente logs, truncar ("INCREMENTAL")</translation>
    </message>
    <message>
        <source>Logs only, no truncate ("DIFFERENTIAL")</source>
        <translation>Somente logs, sem truncar ("DIFFERENTIAL")</translation>
    </message>
    <message>
        <source>A warning occurred while loading this Exchange backup.</source>
        <translation>Ocorreu um aviso ao carregar este backup do Exchange.</translation>
    </message>
    <message>
        <source>Unrecognized Exchange backup type '%1', assuming 'FULL'</source>
        <translation>Tipo de backup do Exchange não reconhecido '%1', assumindo 'FULL'</translation>
    </message>
</context>
<context>
    <name>HyperVEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formulário</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Ação</translation>
    </message>
    <message>
        <source>Virtual Machine</source>
        <translation>Máquina virtual</translation>
    </message>
    <message>
        <source>Choose VMs...</source>
        <translation>Escolher VMs...</translation>
    </message>
    <message>
        <source>Exclude file...</source>
        <translation>Excluir arquivo...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Incluir</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Ignorar</translation>
    </message>
    <message>
        <source>All VMs</source>
        <translation>Todas as VMs</translation>
    </message>
    <message>
        <source>VM '%1'</source>
        <translation>VM '%1'</translation>
    </message>
    <message>
        <source>Select file...</source>
        <translation>Selecionar arquivo...</translation>
    </message>
</context>
<context>
    <name>SQLBrowserDialog</name>
    <message>
        <source>Browse...</source>
        <translation>Procurar...</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>Select %1 to back up...</source>
        <translation>Selecione %1 para backup...</translation>
    </message>
    <message>
        <source>Failed to browse %1.</source>
        <translation>Falha ao procurar %1.</translation>
    </message>
</context>
<context>
    <name>MSSQLBrowserDialog</name>
    <message>
        <source>Microsoft SQL Server databases</source>
        <translation>bancos de dados do Microsoft SQL Server</translation>
    </message>
</context>
<context>
    <name>MySQLBrowserDialog</name>
    <message>
        <source>MySQL databases</source>
        <translation>bancos de dados MySQL</translation>
    </message>
</context>
<context>
    <name>ExchangeEDBBrowserDialog</name>
    <message>
        <source>Exchange Organization</source>
        <translation>Organização do Exchange</translation>
    </message>
    <message>
        <source>Microsoft Exchange databases</source>
        <translation>bancos de dados do Microsoft Exchange</translation>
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
        <translation>máquinas virtuais do Hyper-V</translation>
    </message>
</context>
<context>
    <name>VSSWriterEngineProps</name>
    <message>
        <source>Unknown (%1)</source>
        <translation>Desconhecido (%1)</translation>
    </message>
    <message>
        <source>Malformed property '%1', skipping</source>
        <translation>Propriedade malformada '%1', ignorando</translation>
    </message>
</context>
<context>
    <name>VSSWriterEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formulário</translation>
    </message>
    <message>
        <source>VSS Writer</source>
        <translation>Gravador VSS</translation>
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
        <translation>VSS completo</translation>
    </message>
    <message>
        <source>VSS Copy</source>
        <translation>VSS cópia</translation>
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
        <translation>VSS log</translation>
    </message>
    <message>
        <source>VSS Other</source>
        <translation>VSS outro</translation>
    </message>
    <message>
        <source>A warning occurred while loading this backup.</source>
        <translation>Ocorreu um aviso ao carregar este backup.</translation>
    </message>
    <message>
        <source>All writer components</source>
        <translation>Todos os componentes do gravador</translation>
    </message>
</context>
<context>
    <name>VSSComponentBrowser</name>
    <message>
        <source>VSS Writer components</source>
        <translation>Componentes do gravador VSS</translation>
    </message>
    <message>
        <source>Select VSS Writer components for backup...</source>
        <translation>Selecione os componentes do gravador VSS para backup...</translation>
    </message>
    <message>
        <source>Failed to browse VSS components.</source>
        <translation>Falha ao procurar componentes VSS.</translation>
    </message>
</context>
<context>
    <name>SourceEditorFirstCreationWizard</name>
    <message>
        <source>New Protected Item</source>
        <translation>Novo item protegido</translation>
    </message>
    <message>
        <source>Configure settings for the new Protected Item</source>
        <translation>Configure o novo item protegido</translation>
    </message>
    <message>
        <source>Select items to be backed up</source>
        <translation>Selecione os itens para backup</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Comandos</translation>
    </message>
    <message>
        <source>Add commands to run before or after the backup job</source>
        <translation>Adicione comandos antes ou depois do backup</translation>
    </message>
    <message>
        <source>Schedules</source>
        <translation>Agendamentos</translation>
    </message>
    <message>
        <source>Choose when the backup job should run</source>
        <translation>Escolha quando o backup será executado</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Retenção</translation>
    </message>
    <message>
        <source>Configure how many older backup snapshots to keep</source>
        <translation>Quantos backups antigos manter</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Concluir</translation>
    </message>
    <message>
        <source>Process completed</source>
        <translation>Processo concluído</translation>
    </message>
    <message>
        <source>You have completed setting up the new Protected Item.</source>
        <translation>O novo item protegido foi configurado.</translation>
    </message>
    <message>
        <source>Default (no extra commands)</source>
        <translation>Padrão (sem comandos extras)</translation>
    </message>
    <message>
        <source>Run a backup now</source>
        <translation>Fazer backup agora</translation>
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
        <translation>Tamanho dos dados</translation>
    </message>
    <message>
        <source>Total Size</source>
        <translation>Tamanho total</translation>
    </message>
    <message>
        <source>Forensic mode</source>
        <translation>Modo forense</translation>
    </message>
    <message>
        <source>All disks (%1)</source>
        <translation>Todos os discos (%1)</translation>
    </message>
    <message>
        <source>Unlabelled partition</source>
        <translation>Partição sem rótulo</translation>
    </message>
    <message>
        <source>%1 volume</source>
        <translation>Volume %1</translation>
    </message>
    <message>
        <source>Failed to browse local disks</source>
        <translation>Falha ao listar os discos locais</translation>
    </message>
    <message>
        <source>Protected Item using unsupported setting or feature</source>
        <translation>Item protegido com configuração não suportada</translation>
    </message>
    <message>
        <source>Missing selected disk</source>
        <translation>Disco selecionado ausente</translation>
    </message>
    <message>
        <source>Missing excluded disk</source>
        <translation>Disco excluído ausente</translation>
    </message>
    <message>
        <source>Missing selected partition</source>
        <translation>Partição selecionada ausente</translation>
    </message>
    <message>
        <source>Missing excluded partition</source>
        <translation>Partição excluída ausente</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Formulário</translation>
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
        <translation>Usuário:</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Autenticação:</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Senha</translation>
    </message>
    <message>
        <source>Private key</source>
        <translation>Chave privada</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Senha:</translation>
    </message>
    <message>
        <source>Private key:</source>
        <translation>Chave privada:</translation>
    </message>
    <message>
        <source>Verification:</source>
        <translation>Verificação:</translation>
    </message>
    <message>
        <source>Custom path to known_hosts file...</source>
        <translation>Caminho personalizado do arquivo known_hosts...</translation>
    </message>
    <message>
        <source>Allow any host key</source>
        <translation>Permitir qualquer chave de host</translation>
    </message>
    <message>
        <source>Native (~/.ssh/known_hosts and the system's known_hosts file)</source>
        <translation>Nativo (~/.ssh/known_hosts e o arquivo known_hosts do sistema)</translation>
    </message>
    <message>
        <source>Select a custom path to known_hosts file...</source>
        <translation>Selecionar um caminho personalizado para o arquivo known_hosts...</translation>
    </message>
    <message>
        <source>hostname:22</source>
        <translation>nomedohost:22</translation>
    </message>
</context>
<context>
    <name>AddReplicaMemberDialog</name>
    <message>
        <source>MongoDB Replica Set Member</source>
        <translation>Membro do conjunto de réplicas do MongoDB</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Endereço:</translation>
    </message>
</context>
<context>
    <name>MongoDBBrowserDialog</name>
    <message>
        <source>MongoDB databases</source>
        <translation>bancos de dados MongoDB</translation>
    </message>
</context>
<context>
    <name>MongoDBEngineFrame</name>
    <message>
        <source>Authentication</source>
        <translation>Autenticação</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Conexão</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avançado</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Usuário:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Senha:</translation>
    </message>
    <message>
        <source>Authentication Database:</source>
        <translation>Banco de autenticação:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Tipo:</translation>
    </message>
    <message>
        <source>Direct Connection</source>
        <translation>Conexão direta</translation>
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
        <translation>Membros:</translation>
    </message>
    <message>
        <source>Use SSL protocol</source>
        <translation>Usar o protocolo SSL</translation>
    </message>
    <message>
        <source>Allow self-signed certificate</source>
        <translation>Permitir certificado autoassinado</translation>
    </message>
    <message>
        <source>Allow invalid hostnames</source>
        <translation>Permitir nomes de host inválidos</translation>
    </message>
    <message>
        <source>The stored connection settings could not be read. They are kept as stored unless you change the connection here.</source>
        <translation>Não foi possível ler as configurações de conexão salvas. Elas são mantidas a menos que você altere a conexão aqui.</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Formulário</translation>
    </message>
    <message>
        <source>CA file path:</source>
        <translation>Caminho do arquivo de CA:</translation>
    </message>
    <message>
        <source>Client certificate path:</source>
        <translation>Caminho do certificado do cliente:</translation>
    </message>
    <message>
        <source>Client key password:</source>
        <translation>Senha da chave do cliente:</translation>
    </message>
    <message>
        <source>Custom mongo shell path:</source>
        <translation>Caminho personalizado do shell mongo:</translation>
    </message>
    <message>
        <source>Custom mongodump path:</source>
        <translation>Caminho personalizado do mongodump:</translation>
    </message>
    <message>
        <source>Local address:</source>
        <translation>Endereço local:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nome:</translation>
    </message>
    <message>
        <source>Nearest</source>
        <translation>Mais próximo</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Opcional</translation>
    </message>
    <message>
        <source>Primary</source>
        <translation>Primário</translation>
    </message>
    <message>
        <source>Primary Preferred</source>
        <translation>Primário preferencial</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>Aleatório</translation>
    </message>
    <message>
        <source>Read Preference:</source>
        <translation>Preferência de leitura:</translation>
    </message>
    <message>
        <source>Remote address:</source>
        <translation>Endereço remoto:</translation>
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
        <translation>Secundário</translation>
    </message>
    <message>
        <source>Secondary Preferred</source>
        <translation>Secundário preferencial</translation>
    </message>
    <message>
        <source>Select a .pem file that contains both the TLS/SSL certificate and key.</source>
        <translation>Selecione um arquivo .pem que contenha o certificado TLS/SSL e a chave.</translation>
    </message>
    <message>
        <source>Select a Certificate Authority file...</source>
        <translation>Selecionar um arquivo de autoridade certificadora...</translation>
    </message>
    <message>
        <source>Select a custom mongo shell binary...</source>
        <translation>Selecionar um executável personalizado do shell mongo...</translation>
    </message>
    <message>
        <source>Select a custom mongodump binary...</source>
        <translation>Selecionar um executável personalizado do mongodump...</translation>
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
        <translation>Adicionar cofre de armazenamento</translation>
    </message>
    <message>
        <source>Request a new Storage Vault from your storage provider:</source>
        <translation>Solicite um novo cofre ao seu provedor de armazenamento:</translation>
    </message>
    <message>
        <source>Custom...</source>
        <translation>Personalizado...</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Carregando...</translation>
    </message>
    <message>
        <source>Couldn't load Storage Vaults from the server.</source>
        <translation>Não foi possível carregar os cofres do servidor.</translation>
    </message>
    <message>
        <source>Invalid response from the server.</source>
        <translation>Resposta inválida do servidor.</translation>
    </message>
    <message>
        <source>Failed to add Storage Vault.</source>
        <translation>Falha ao adicionar o cofre.</translation>
    </message>
    <message>
        <source>Failed to refresh Storage Vaults.</source>
        <translation>Falha ao atualizar os cofres.</translation>
    </message>
</context>
<context>
    <name>B2BucketBrowserDialog</name>
    <message>
        <source>Couldn't retrieve list of buckets.</source>
        <translation>Não foi possível obter a lista de buckets.</translation>
    </message>
    <message>
        <source>Couldn't create bucket.</source>
        <translation>Não foi possível criar o bucket.</translation>
    </message>
</context>
<context>
    <name>CloudBucketBrowserDialog</name>
    <message>
        <source>Browse...</source>
        <translation>Procurar...</translation>
    </message>
    <message>
        <source>Add new...</source>
        <translation>Adicionar novo...</translation>
    </message>
    <message>
        <source>Bucket</source>
        <translation>Bucket</translation>
    </message>
    <message>
        <source>Enter new bucket name:</source>
        <translation>Nome do novo bucket:</translation>
    </message>
</context>
<context>
    <name>DestinationEditorDialog</name>
    <message>
        <source>Storage Vault</source>
        <translation>Cofre de armazenamento</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Geral</translation>
    </message>
    <message>
        <source>Storage</source>
        <translation>Armazenamento</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Comando</translation>
    </message>
    <message>
        <source>Encryption</source>
        <translation>Criptografia</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nome:</translation>
    </message>
    <message>
        <source>Retention:</source>
        <translation>Retenção:</translation>
    </message>
    <message>
        <source>Change...</source>
        <translation>Alterar...</translation>
    </message>
    <message>
        <source>Unauthorized to make changes.</source>
        <translation>Não autorizado a fazer alterações.</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Não</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automático</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Ativado</translation>
    </message>
    <message>
        <source>Retention policy applies individually for each Protected Item backed up inside this Storage Vault. Retention policies may be overridden for each Protected Item.</source>
        <translation>A política de retenção se aplica individualmente a cada item protegido salvo neste cofre de armazenamento. Ela pode ser substituída para cada item protegido.</translation>
    </message>
    <message>
        <source>Compression:</source>
        <translation>Compressão:</translation>
    </message>
    <message>
        <source>Deduplication:</source>
        <translation>Desduplicação:</translation>
    </message>
    <message>
        <source>Encryption:</source>
        <translation>Criptografia:</translation>
    </message>
    <message>
        <source>Initialized:</source>
        <translation>Inicializado:</translation>
    </message>
    <message>
        <source>Key:</source>
        <translation>Chave:</translation>
    </message>
</context>
<context>
    <name>DestinationLocationDialog</name>
    <message>
        <source>Storage Location</source>
        <translation>Local de armazenamento</translation>
    </message>
</context>
<context>
    <name>DestinationLocationFrame</name>
    <message>
        <source>Spanned</source>
        <translation>Distribuído</translation>
    </message>
    <message>
        <source>Are you sure you want to continue?</source>
        <translation>Tem certeza de que deseja continuar?</translation>
    </message>
    <message>
        <source>Local Path</source>
        <translation>Caminho local</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>Caminho:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Procurar...</translation>
    </message>
    <message>
        <source>Network share authentication</source>
        <translation>Autenticação do compartilhamento de rede</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Usuário:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Senha:</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Limpar</translation>
    </message>
    <message>
        <source>If the bucket does not exist, it will be automatically created in the "US East (N. Virginia)" region.</source>
        <translation>Se o bucket não existir, ele será criado automaticamente na região "US East (N. Virginia)".</translation>
    </message>
    <message>
        <source>Hostname:</source>
        <translation>Nome do host:</translation>
    </message>
    <message>
        <source>Bucket ID:</source>
        <translation>ID do bucket:</translation>
    </message>
    <message>
        <source>Bucket Key:</source>
        <translation>Chave do bucket:</translation>
    </message>
    <message>
        <source>Access key:</source>
        <translation>Chave de acesso:</translation>
    </message>
    <message>
        <source>Secret key:</source>
        <translation>Chave secreta:</translation>
    </message>
    <message>
        <source>Bucket:</source>
        <translation>Bucket:</translation>
    </message>
    <message>
        <source>Subdirectory:</source>
        <translation>Subdiretório:</translation>
    </message>
    <message>
        <source>Region:</source>
        <translation>Região:</translation>
    </message>
    <message>
        <source>Use V2 signing</source>
        <translation>Usar assinatura V2</translation>
    </message>
    <message>
        <source>Native (external ~/.ssh/config file)</source>
        <translation>Nativo (arquivo externo ~/.ssh/config)</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Senha</translation>
    </message>
    <message>
        <source>Private key</source>
        <translation>Chave privada</translation>
    </message>
    <message>
        <source>Native (external ~/.ssh/known_hosts file)</source>
        <translation>Nativo (arquivo externo ~/.ssh/known_hosts)</translation>
    </message>
    <message>
        <source>Allow any host key</source>
        <translation>Permitir qualquer chave de host</translation>
    </message>
    <message>
        <source>Custom path to known_hosts file...</source>
        <translation>Caminho personalizado para o arquivo known_hosts...</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Endereço:</translation>
    </message>
    <message>
        <source>Remote path:</source>
        <translation>Caminho remoto:</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Autenticação:</translation>
    </message>
    <message>
        <source>Private key:</source>
        <translation>Chave privada:</translation>
    </message>
    <message>
        <source>Verification:</source>
        <translation>Verificação:</translation>
    </message>
    <message>
        <source>Plaintext</source>
        <translation>Sem criptografia</translation>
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
        <translation>Segurança:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Porta:</translation>
    </message>
    <message>
        <source>Directory:</source>
        <translation>Diretório:</translation>
    </message>
    <message>
        <source>Store in default home directory</source>
        <translation>Armazenar no diretório pessoal padrão</translation>
    </message>
    <message>
        <source>Custom directory</source>
        <translation>Diretório personalizado</translation>
    </message>
    <message>
        <source>Connections:</source>
        <translation>Conexões:</translation>
    </message>
    <message>
        <source>Accept invalid SSL certificate from the FTP server</source>
        <translation>Aceitar certificado SSL inválido do servidor FTP</translation>
    </message>
    <message>
        <source>Default (none)</source>
        <translation>Padrão (nenhum)</translation>
    </message>
    <message>
        <source>Realm address:</source>
        <translation>Endereço do domínio:</translation>
    </message>
    <message>
        <source>Account name:</source>
        <translation>Nome da conta:</translation>
    </message>
    <message>
        <source>Account key:</source>
        <translation>Chave da conta:</translation>
    </message>
    <message>
        <source>Container:</source>
        <translation>Contêiner:</translation>
    </message>
    <message>
        <source>The container will be automatically created if it does not exist.</source>
        <translation>O contêiner será criado automaticamente se não existir.</translation>
    </message>
    <message>
        <source>Key ID:</source>
        <translation>ID da chave:</translation>
    </message>
    <message>
        <source>Application key:</source>
        <translation>Chave de aplicativo:</translation>
    </message>
    <message>
        <source>Bucket name:</source>
        <translation>Nome do bucket:</translation>
    </message>
    <message>
        <source>Optional settings</source>
        <translation>Configurações opcionais</translation>
    </message>
    <message>
        <source>Set to zero to use the default connection limit.</source>
        <translation>Defina como zero para usar o limite de conexões padrão.</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Conexão</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avançado</translation>
    </message>
    <message>
        <source>Auth Endpoint:</source>
        <translation>Endpoint de autenticação:</translation>
    </message>
    <message>
        <source>API Key:</source>
        <translation>Chave de API:</translation>
    </message>
    <message>
        <source>Domain name:</source>
        <translation>Nome do domínio:</translation>
    </message>
    <message>
        <source>Tenant name:</source>
        <translation>Nome do locatário:</translation>
    </message>
    <message>
        <source>Tenant ID:</source>
        <translation>ID do locatário:</translation>
    </message>
    <message>
        <source>Tenant Domain:</source>
        <translation>Domínio do locatário:</translation>
    </message>
    <message>
        <source>Trust ID:</source>
        <translation>ID de confiança:</translation>
    </message>
    <message>
        <source>Container Policy:</source>
        <translation>Política do contêiner:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nenhum</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Opcional</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Padrão</translation>
    </message>
    <message>
        <source>If different from user domain</source>
        <translation>Se diferente do domínio do usuário</translation>
    </message>
    <message>
        <source>If container does not exist</source>
        <translation>Se o contêiner não existir</translation>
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
        <translation>Compatível com S3</translation>
    </message>
    <message>
        <source>Amazon S3 China (Beijing) Isolated Region</source>
        <translation>Amazon S3 China (Pequim), região isolada</translation>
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
        <translation>AVISO: remover um local de destino do grupo distribuído pode impedir que o aplicativo encontre dados. Ao remover um local de destino, certifique-se de que todos os dados foram movidos para um dos locais restantes.</translation>
    </message>
    <message>
        <source>Windows network authentication</source>
        <translation>Autenticação de rede do Windows</translation>
    </message>
</context>
<context>
    <name>utilQuarnPolicy</name>
    <message>
        <source>Local Path: [%1]</source>
        <translation>Caminho local: [%1]</translation>
    </message>
    <message>
        <source>Spanned</source>
        <translation>Distribuído</translation>
    </message>
    <message>
        <source>Storage</source>
        <translation>Armazenamento</translation>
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
        <translation>Compatível com S3</translation>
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
        <translation>Excluir este snapshot...</translation>
    </message>
    <message>
        <source>Delete Files...</source>
        <translation>Excluir arquivos...</translation>
    </message>
    <message>
        <source>Select a Storage Vault</source>
        <translation>Selecione um cofre de armazenamento</translation>
    </message>
    <message>
        <source>This wizard will guide you through the process of restoring your data.</source>
        <translation>Este assistente guiará você pelo processo de restauração dos seus dados.</translation>
    </message>
    <message>
        <source>Please select a Storage Vault to restore from:</source>
        <translation>Selecione o cofre de armazenamento de onde restaurar:</translation>
    </message>
    <message>
        <source>No data is available inside the selected Storage Vault.</source>
        <translation>Não há dados disponíveis no cofre de armazenamento selecionado.</translation>
    </message>
    <message>
        <source>Select a Protected Item</source>
        <translation>Selecione um item protegido</translation>
    </message>
    <message>
        <source>Select a Protected Item to restore:</source>
        <translation>Selecione o item protegido a restaurar:</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Pesquisar</translation>
    </message>
    <message>
        <source>Protected Item</source>
        <translation>Item protegido</translation>
    </message>
    <message>
        <source>Backup date</source>
        <translation>Data do backup</translation>
    </message>
    <message>
        <source>Show items from other devices</source>
        <translation>Mostrar itens de outros dispositivos</translation>
    </message>
    <message>
        <source>Show unknown items</source>
        <translation>Mostrar itens desconhecidos</translation>
    </message>
    <message>
        <source>Select items</source>
        <translation>Selecionar itens</translation>
    </message>
    <message>
        <source>All items</source>
        <translation>Todos os itens</translation>
    </message>
    <message>
        <source>Select items...</source>
        <translation>Selecionar itens...</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Caminho</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Tamanho</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Modificado</translation>
    </message>
    <message>
        <source>Select an output directory</source>
        <translation>Selecione uma pasta de destino</translation>
    </message>
    <message>
        <source>Restore as:</source>
        <translation>Restaurar como:</translation>
    </message>
    <message>
        <source>Files and Folders</source>
        <translation>Arquivos e pastas</translation>
    </message>
    <message>
        <source>Download only, do not save</source>
        <translation>Somente baixar, não salvar</translation>
    </message>
    <message>
        <source>Program Input</source>
        <translation>Entrada de programa</translation>
    </message>
    <message>
        <source>Select an output directory:</source>
        <translation>Selecione uma pasta de destino:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Procurar...</translation>
    </message>
    <message>
        <source>Overwrite existing files</source>
        <translation>Substituir arquivos existentes</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>Comando:</translation>
    </message>
    <message>
        <source>Process multiple files using:</source>
        <translation>Processar vários arquivos usando:</translation>
    </message>
    <message>
        <source>Multiple commands</source>
        <translation>Vários comandos</translation>
    </message>
    <message>
        <source>Tar stream</source>
        <translation>Fluxo tar</translation>
    </message>
    <message>
        <source>Progress...</source>
        <translation>Progresso...</translation>
    </message>
    <message>
        <source>No Storage Vaults are available for restore.</source>
        <translation>Nenhum cofre de armazenamento está disponível para restauração.</translation>
    </message>
    <message>
        <source>Couldn't retrieve a list of snapshots from this Storage Vault.</source>
        <translation>Não foi possível obter a lista de snapshots deste cofre de armazenamento.</translation>
    </message>
    <message>
        <source>Couldn't retrieve a list of snapshots from this destination!</source>
        <translation>Não foi possível obter a lista de snapshots deste destino!</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>desconhecido</translation>
    </message>
    <message>
        <source>%1 (Device "%2")</source>
        <translation>%1 (dispositivo "%2")</translation>
    </message>
    <message>
        <source>Latest</source>
        <translation>Mais recente</translation>
    </message>
    <message>
        <source>%1 snapshot(s)</source>
        <translation>%1 snapshot(s)</translation>
    </message>
    <message>
        <source>Delete backup job</source>
        <translation>Excluir tarefa de backup</translation>
    </message>
    <message>
        <source>Are you sure you want to remove this backup job?
It will no longer be possible to recover data from this job.</source>
        <translation>Tem certeza de que deseja remover esta tarefa de backup?
Não será mais possível recuperar dados desta tarefa.</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Excluir arquivos</translation>
    </message>
    <message>
        <source>Selected %1 items will be deleted permanently, folders with all their contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Os %1 itens selecionados serão excluídos permanentemente, as pastas com todo o seu conteúdo. Deseja continuar?
A exclusão é irreversível.</translation>
    </message>
    <message>
        <source>The output folder must be a full path.</source>
        <translation>A pasta de saída deve ser um caminho completo.</translation>
    </message>
    <message>
        <source>The selected item will be deleted permanently, a folder with all its contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>O item selecionado será excluído permanentemente, uma pasta com todo o seu conteúdo. Deseja continuar?
A exclusão é irreversível.</translation>
    </message>
    <message>
        <source>The selected folder will be deleted permanently, with all its contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>A pasta selecionada será excluída permanentemente, com todo o seu conteúdo. Deseja continuar?
A exclusão é irreversível.</translation>
    </message>
    <message>
        <source>The selected file will be deleted permanently. Do you want to continue?
Deletion is irreversible.</source>
        <translation>O arquivo selecionado será excluído permanentemente. Deseja continuar?
A exclusão é irreversível.</translation>
    </message>
    <message>
        <source>Selected %1 files will be deleted permanently. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Os %1 arquivos selecionados serão excluídos permanentemente. Deseja continuar?
A exclusão é irreversível.</translation>
    </message>
    <message>
        <source>deleted item</source>
        <translation>item excluído</translation>
    </message>
    <message>
        <source>%1 (deleted)</source>
        <translation>%1 (excluído)</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::SnapshotTreeWidget</name>
    <message>
        <source>Loading...</source>
        <translation>Carregando...</translation>
    </message>
    <message>
        <source>Couldn't retrieve file list for this snapshot!</source>
        <translation>Não foi possível obter a lista de arquivos deste snapshot!</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::SearchResult</name>
    <message>
        <source>Search</source>
        <translation>Pesquisar</translation>
    </message>
    <message>
        <source>Restore Selected Files...</source>
        <translation>Restaurar arquivos selecionados...</translation>
    </message>
    <message>
        <source>Restore Selected Files</source>
        <translation>Restaurar arquivos selecionados</translation>
    </message>
    <message>
        <source>Filename</source>
        <translation>Nome do arquivo</translation>
    </message>
    <message>
        <source>contains</source>
        <translation>contém</translation>
    </message>
    <message>
        <source>matches regex</source>
        <translation>corresponde à expressão regular</translation>
    </message>
    <message>
        <source>equal</source>
        <translation>é igual a</translation>
    </message>
    <message>
        <source>Case Sensitive</source>
        <translation>Diferenciar maiúsculas e minúsculas</translation>
    </message>
    <message>
        <source>File size...</source>
        <translation>Tamanho do arquivo...</translation>
    </message>
    <message>
        <source>between</source>
        <translation>entre</translation>
    </message>
    <message>
        <source>and</source>
        <translation>e</translation>
    </message>
    <message>
        <source>File modification time...</source>
        <translation>Data de modificação do arquivo...</translation>
    </message>
    <message>
        <source>Snapshots</source>
        <translation>Snapshots</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Modificado</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Tamanho</translation>
    </message>
    <message>
        <source>File Path</source>
        <translation>Caminho do arquivo</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurar</translation>
    </message>
    <message>
        <source>Select a backup to search.</source>
        <translation>Selecione um backup para pesquisar.</translation>
    </message>
    <message>
        <source>Error loading search results.</source>
        <translation>Erro ao carregar os resultados da pesquisa.</translation>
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
        <translation>Não foi possível pesquisar algumas pastas.</translation>
    </message>
    <message>
        <source>The selected files are from different backups. Select files of one backup to restore.</source>
        <translation>Os arquivos selecionados são de backups diferentes. Selecione arquivos de um só backup para restaurar.</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::BackupWizard</name>
    <message>
        <source>Backup</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>Select a Protected Item to back up</source>
        <translation>Selecione o item protegido para o backup</translation>
    </message>
    <message>
        <source>Select a Storage Vault to back up to</source>
        <translation>Selecione o cofre de armazenamento de destino do backup</translation>
    </message>
    <message>
        <source>Show advanced options</source>
        <translation>Mostrar opções avançadas</translation>
    </message>
    <message>
        <source>Couldn't start the backup.</source>
        <translation>Não foi possível iniciar o backup.</translation>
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
        <translation>Importar configurações de outro produto de backup</translation>
    </message>
    <message>
        <source>Couldn't retrieve product list for import.</source>
        <translation>Não foi possível obter a lista de produtos para importação.</translation>
    </message>
    <message>
        <source>Couldn't find any compatible backup products to import on this device.</source>
        <translation>Nenhum produto de backup compatível para importação foi encontrado neste dispositivo.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserDialog</name>
    <message>
        <source>Logs</source>
        <translation>Logs</translation>
    </message>
    <message>
        <source>View log</source>
        <translation>Ver log</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filtrar</translation>
    </message>
    <message>
        <source>Filter job list</source>
        <translation>Filtrar lista de trabalhos</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Atualizar</translation>
    </message>
    <message>
        <source>Refresh job list</source>
        <translation>Atualizar lista de trabalhos</translation>
    </message>
    <message>
        <source>Any type</source>
        <translation>Qualquer tipo</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurar</translation>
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
        <translation>Exclusão</translation>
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
        <source>Any status</source>
        <translation>Qualquer status</translation>
    </message>
    <message>
        <source>Any error status</source>
        <translation>Qualquer status de erro</translation>
    </message>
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
        <source>Quota exceeded</source>
        <translation>Cota excedida</translation>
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
        <source>My device</source>
        <translation>Meu dispositivo</translation>
    </message>
    <message>
        <source>Any device</source>
        <translation>Qualquer dispositivo</translation>
    </message>
    <message>
        <source>Any Protected Item</source>
        <translation>Qualquer item protegido</translation>
    </message>
    <message>
        <source>Any Storage Vault</source>
        <translation>Qualquer cofre de armazenamento</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserFrame</name>
    <message>
        <source>Frame</source>
        <translation>Quadro</translation>
    </message>
    <message>
        <source>Failed to retrieve job information.</source>
        <translation>Falha ao obter as informações dos trabalhos.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserModel</name>
    <message>
        <source>unknown</source>
        <translation>desconhecido</translation>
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
        <translation>Status</translation>
    </message>
    <message>
        <source>Protected Item</source>
        <translation>Item protegido</translation>
    </message>
    <message>
        <source>Storage Vault</source>
        <translation>Cofre de armazenamento</translation>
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
        <translation>Duração</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Arquivos</translation>
    </message>
    <message>
        <source>Directories</source>
        <translation>Diretórios</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Tamanho</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Enviado</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Baixado</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Versão</translation>
    </message>
</context>
<context>
    <name>pellory::ProgressBarFrame</name>
    <message>
        <source>Operation</source>
        <translation>Operação</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Duração:</translation>
    </message>
    <message>
        <source>ETA:</source>
        <translation>Tempo restante:</translation>
    </message>
    <message>
        <source>Progress:</source>
        <translation>Progresso:</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>Velocidade:</translation>
    </message>
    <message>
        <source>Transfer:</source>
        <translation>Transferência:</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Dispensar</translation>
    </message>
    <message>
        <source>Logs...</source>
        <translation>Logs...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Horário</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Mensagem</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Cancelando...</translation>
    </message>
    <message>
        <source>Couldn't cancel.</source>
        <translation>Não foi possível cancelar.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::ReportDataModel</name>
    <message>
        <source>Time</source>
        <translation>Horário</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Mensagem</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::ReportDialog</name>
    <message>
        <source>Report</source>
        <translation>Relatório</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salvar</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Salvar...</translation>
    </message>
    <message>
        <source>Copy to clipboard</source>
        <translation>Copiar para a área de transferência</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Atualizar</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Usuário:</translation>
    </message>
    <message>
        <source>Account Name:</source>
        <translation>Nome da conta:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Tipo:</translation>
    </message>
    <message>
        <source>Total Size:</source>
        <translation>Tamanho total:</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Files:</source>
        <translation>Arquivos:</translation>
    </message>
    <message>
        <source>Started:</source>
        <translation>Iniciado:</translation>
    </message>
    <message>
        <source>Directories:</source>
        <translation>Diretórios:</translation>
    </message>
    <message>
        <source>Stopped:</source>
        <translation>Parado:</translation>
    </message>
    <message>
        <source>Uploaded:</source>
        <translation>Enviado:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Duração:</translation>
    </message>
    <message>
        <source>Downloaded:</source>
        <translation>Baixado:</translation>
    </message>
    <message>
        <source>Protected Item:</source>
        <translation>Item protegido:</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>Dispositivo:</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>Cofre de armazenamento:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Versão:</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Caminho</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Tamanho</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Modificado</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Arquivos</translation>
    </message>
    <message>
        <source>Failed to load detail for this job.</source>
        <translation>Falha ao carregar os detalhes deste trabalho.</translation>
    </message>
    <message>
        <source>Username: %1</source>
        <translation>Usuário: %1</translation>
    </message>
    <message>
        <source>Type: %1</source>
        <translation>Tipo: %1</translation>
    </message>
    <message>
        <source>Status: %1</source>
        <translation>Status: %1</translation>
    </message>
    <message>
        <source>Started: %1</source>
        <translation>Iniciado: %1</translation>
    </message>
    <message>
        <source>Stopped: %1</source>
        <translation>Parado: %1</translation>
    </message>
    <message>
        <source>Duration: %1</source>
        <translation>Duração: %1</translation>
    </message>
    <message>
        <source>Protected Item: %1</source>
        <translation>Item protegido: %1</translation>
    </message>
    <message>
        <source>Storage Vault: %1</source>
        <translation>Cofre de armazenamento: %1</translation>
    </message>
    <message>
        <source>Account Name: %1</source>
        <translation>Nome da conta: %1</translation>
    </message>
    <message>
        <source>Total Size: %1</source>
        <translation>Tamanho total: %1</translation>
    </message>
    <message>
        <source>Files: %1</source>
        <translation>Arquivos: %1</translation>
    </message>
    <message>
        <source>Directories: %1</source>
        <translation>Diretórios: %1</translation>
    </message>
    <message>
        <source>Uploaded: %1</source>
        <translation>Enviado: %1</translation>
    </message>
    <message>
        <source>Downloaded: %1</source>
        <translation>Baixado: %1</translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation>Dispositivo: %1</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Versão: %1</translation>
    </message>
    <message>
        <source>Could not save the report to %1.</source>
        <translation>Não foi possível salvar o relatório em %1.</translation>
    </message>
    <message>
        <source>Save report as...</source>
        <translation>Salvar relatório como...</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Arquivos de texto (*.txt)</translation>
    </message>
    <message>
        <source>Report copied to clipboard.</source>
        <translation>Relatório copiado para a área de transferência.</translation>
    </message>
    <message>
        <source>This snapshot is no longer in the Storage Vault: files were deleted from it later, and a new snapshot without them took its place, or the whole snapshot was deleted.</source>
        <translation>Este snapshot não está mais no cofre de armazenamento: arquivos foram excluídos dele depois e um novo snapshot sem eles tomou seu lugar, ou o snapshot inteiro foi excluído.</translation>
    </message>
    <message>
        <source>The snapshot that took its place holds the files that were kept.</source>
        <translation>O snapshot que tomou seu lugar contém os arquivos mantidos.</translation>
    </message>
    <message>
        <source>Show Its Files</source>
        <translation>Mostrar seus arquivos</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::SourceOverviewFrame</name>
    <message>
        <source>Frame</source>
        <translation>Quadro</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>Tarefas</translation>
    </message>
    <message>
        <source>Edit settings</source>
        <translation>Editar configurações</translation>
    </message>
    <message>
        <source>Backup now</source>
        <translation>Fazer backup agora</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Histórico</translation>
    </message>
</context>
<context>
    <name>RegisterDeviceDialog</name>
    <message>
        <source>New Device</source>
        <translation>Novo dispositivo</translation>
    </message>
    <message>
        <source>This new device must be registered into your backup account.

Enter a name for the new device:</source>
        <translation>Este novo dispositivo precisa ser registrado na sua conta de backup.

Digite um nome para o novo dispositivo:</translation>
    </message>
    <message>
        <source>Device name</source>
        <translation>Nome do dispositivo</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Registrar</translation>
    </message>
</context>
<context>
    <name>UserSettingsDialog</name>
    <message>
        <source>Unlock automatically at startup for %1 on this computer</source>
        <translation>Desbloquear automaticamente na inicialização para %1 neste computador</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Conta</translation>
    </message>
    <message>
        <source>Allow ## to browse file names</source>
        <translation>Permitir que ## navegue pelos nomes de arquivos</translation>
    </message>
    <message>
        <source>Change...</source>
        <translation>Alterar...</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Desconectar</translation>
    </message>
    <message>
        <source>Receive backup reports</source>
        <translation>Receber relatórios de backup</translation>
    </message>
    <message>
        <source>Email address:</source>
        <translation>Endereço de e-mail:</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Idioma:</translation>
    </message>
    <message>
        <source>Timezone:</source>
        <translation>Fuso horário:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Usuário:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Senha:</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Conexão</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Servidor:</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Preferências</translation>
    </message>
    <message>
        <source>Account Name:</source>
        <translation>Nome da conta:</translation>
    </message>
    <message>
        <source>Lock...</source>
        <translation>Bloquear...</translation>
    </message>
    <message>
        <source>Allow ## to reset my password</source>
        <translation>Permitir que ## redefina minha senha</translation>
    </message>
    <message>
        <source>Unlock automatically at startup</source>
        <translation>Desbloquear automaticamente ao iniciar</translation>
    </message>
    <message>
        <source>Allow %1 to reset my password</source>
        <translation>Permitir que %1 redefina minha senha</translation>
    </message>
    <message>
        <source>Allow %1 to view file names</source>
        <translation>Permitir que %1 veja os nomes de arquivos</translation>
    </message>
    <message>
        <source>Couldn't change whether file names may be viewed.</source>
        <translation>Não foi possível alterar se os nomes de arquivo podem ser exibidos.</translation>
    </message>
    <message>
        <source>Couldn't change whether the application unlocks automatically.</source>
        <translation>Não foi possível alterar se o aplicativo é desbloqueado automaticamente.</translation>
    </message>
    <message>
        <source>Do you want to continue?</source>
        <translation>Deseja continuar?</translation>
    </message>
    <message>
        <source>Scheduled backups will no longer run in the background.</source>
        <translation>Os backups agendados não serão mais executados em segundo plano.</translation>
    </message>
    <message>
        <source>Scheduled backups will still run in the background.</source>
        <translation>Os backups agendados continuarão sendo executados em segundo plano.</translation>
    </message>
    <message>
        <source>This action will disconnect you from the server.</source>
        <translation>Esta ação desconectará você do servidor.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>Esta ação bloqueará o aplicativo, de modo que sua senha será necessária para abri-lo.</translation>
    </message>
</context>
<context>
    <name>HeldChangesBox</name>
    <message>
        <source>Some of your changes have not been saved to the server yet.</source>
        <translation>Algumas de suas alterações ainda não foram salvas no servidor.</translation>
    </message>
    <message>
        <source>Send them now, keep them on this computer to be sent the next time you sign in to this account on this server, or discard them?</source>
        <translation>Enviá-las agora, mantê-las neste computador para serem enviadas na próxima vez que você entrar nesta conta neste servidor, ou descartá-las?</translation>
    </message>
    <message>
        <source>They could not be sent.</source>
        <translation>Não foi possível enviá-las.</translation>
    </message>
    <message>
        <source>Send now</source>
        <translation>Enviar agora</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Manter</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Descartar</translation>
    </message>
    <message>
        <source>Couldn't keep your changes on this computer.</source>
        <translation>Não foi possível manter suas alterações neste computador.</translation>
    </message>
</context>
<context>
    <name>DashboardFrame</name>
    <message>
        <source>Quota</source>
        <translation>Cota</translation>
    </message>
    <message>
        <source>News</source>
        <translation>Notícias</translation>
    </message>
    <message>
        <source>Couldn't load news</source>
        <translation>Não foi possível carregar as notícias</translation>
    </message>
    <message>
        <source>Want to protect more data?</source>
        <translation>Quer proteger mais dados?</translation>
    </message>
    <message>
        <source>Add a new Protected Item</source>
        <translation>Adicionar um novo item protegido</translation>
    </message>
    <message>
        <source>Protecting %1 of %2 allowed</source>
        <translation>Protegendo %1 de %2 permitidos</translation>
    </message>
    <message>
        <source>Protecting %1 devices of %2 allowed</source>
        <translation>Protegendo %1 dispositivos de %2 permitidos</translation>
    </message>
    <message>
        <source>Storing %1 of %2 allowed</source>
        <translation>Armazenando %1 de %2 permitidos</translation>
    </message>
    <message>
        <source>You have no Protected Items!
Get started by adding one</source>
        <translation>Você não tem itens protegidos!
Comece adicionando um</translation>
    </message>
    <message>
        <source>Dashboard</source>
        <translation>Painel</translation>
    </message>
</context>
<context>
    <name>UserChangePasswordDialog</name>
    <message>
        <source>Change password</source>
        <translation>Alterar senha</translation>
    </message>
    <message>
        <source>Current password is incorrect</source>
        <translation>A senha atual está incorreta</translation>
    </message>
    <message>
        <source>Current password:</source>
        <translation>Senha atual:</translation>
    </message>
    <message>
        <source>Failed to change password.</source>
        <translation>Não foi possível alterar a senha.</translation>
    </message>
    <message>
        <source>New password must be at least 8 characters</source>
        <translation>A nova senha deve ter pelo menos 8 caracteres</translation>
    </message>
    <message>
        <source>New password:</source>
        <translation>Nova senha:</translation>
    </message>
    <message>
        <source>Re-enter password:</source>
        <translation>Digite a senha novamente:</translation>
    </message>
    <message>
        <source>Re-entered password does not match</source>
        <translation>A senha digitada novamente não confere</translation>
    </message>
    <message>
        <source>The application will log out after changing password.</source>
        <translation>O aplicativo sairá da sessão após a alteração da senha.</translation>
    </message>
    <message>
        <source>Working, please wait...</source>
        <translation>Processando, aguarde...</translation>
    </message>
</context>
</TS>
