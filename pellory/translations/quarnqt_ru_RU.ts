<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en_US">
<context>
    <name>IconButton</name>
    <message>
        <source>Add</source>
        <translation>Добавить</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Изменить</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Назад</translation>
    </message>
</context>
<context>
    <name>CommandWorker</name>
    <message>
        <source>Failed to launch helper binary: %1 (%2)</source>
        <translation>Не удалось запустить вспомогательную программу: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>ErrorDialog</name>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
</context>
<context>
    <name>QuarnQT</name>
    <message>
        <source>Couldn't find application component!</source>
        <translation>Не найден компонент приложения!</translation>
    </message>
    <message>
        <source>Lost connection to local service.</source>
        <translation>Потеряно соединение с локальной службой.</translation>
    </message>
    <message>
        <source>Couldn't start the application again.</source>
        <translation>Не удалось перезапустить приложение.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>Приложение будет заблокировано, и для его открытия потребуется пароль.</translation>
    </message>
    <message>
        <source>The local service did not answer in time.</source>
        <translation>Локальная служба не ответила вовремя.</translation>
    </message>
    <message>
        <source>No answer came within %1 seconds.</source>
        <translation>Ответ не пришёл в течение %1 секунд.</translation>
    </message>
</context>
<context>
    <name>utilFormat</name>
    <message>
        <source>%1/s</source>
        <translation>%1/с</translation>
    </message>
    <message>
        <source>B</source>
        <translation>Б</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>КБ</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>МБ</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>ГБ</translation>
    </message>
    <message>
        <source>TB</source>
        <translation>ТБ</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Воскресенье</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Понедельник</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Вторник</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Среда</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Четверг</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Пятница</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Суббота</translation>
    </message>
    <message>
        <source>%1st</source>
        <translation>%1-й</translation>
    </message>
    <message>
        <source>%1nd</source>
        <translation>%1-й</translation>
    </message>
    <message>
        <source>%1rd</source>
        <translation>%1-й</translation>
    </message>
    <message>
        <source>%1th</source>
        <translation>%1-й</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <translation>%1 в %2</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Вчера</translation>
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
        <translation>Сегодня в %1</translation>
    </message>
    <message>
        <source>Yesterday at %1</source>
        <translation>Вчера в %1</translation>
    </message>
</context>
<context>
    <name>ProfileManager</name>
    <message>
        <source>Malformed response from the server.</source>
        <translation>Некорректный ответ сервера.</translation>
    </message>
    <message>
        <source>Username mismatch.</source>
        <translation>Имя пользователя не совпадает.</translation>
    </message>
    <message>
        <source>Failed to save changes to the server!</source>
        <translation>Не удалось сохранить изменения на сервере!</translation>
    </message>
    <message>
        <source>Storage Vault "%1"</source>
        <translation>Хранилище "%1"</translation>
    </message>
    <message>
        <source>Protected Item "%1"</source>
        <translation>Защищаемый элемент "%1"</translation>
    </message>
    <message>
        <source>Account settings</source>
        <translation>Настройки учётной записи</translation>
    </message>
    <message>
        <source>The server's current profile could not be fetched, so your changes were not sent.</source>
        <translation>Не удалось получить текущий профиль с сервера, поэтому ваши изменения не отправлены.</translation>
    </message>
    <message>
        <source>The profile was changed elsewhere twice while your changes were being sent.</source>
        <translation>Профиль был дважды изменён в другом месте, пока отправлялись ваши изменения.</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer; your rename was not saved.</source>
        <translation>На другом компьютере удалили %1; ваше переименование не сохранено.</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer; your changes to it were not saved.</source>
        <translation>На другом компьютере удалили %1; ваши изменения не сохранены.</translation>
    </message>
    <message>
        <source>%1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>На другом компьютере изменили %1; это изменение сохранено, а ваше — нет.</translation>
    </message>
    <message>
        <source>Your account settings were changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Настройки вашей учётной записи изменены на другом компьютере; это изменение сохранено, а ваше — нет.</translation>
    </message>
    <message>
        <source>Storage Vault "%1" was deleted on another computer; your schedule for it was not saved.</source>
        <translation>На другом компьютере удалили хранилище "%1"; ваше расписание для него не сохранено.</translation>
    </message>
    <message>
        <source>Your account settings</source>
        <translation>Настройки вашей учётной записи</translation>
    </message>
    <message>
        <source>The schedule of "%1" was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>На другом компьютере изменили расписание "%1"; это изменение сохранено, а ваше — нет.</translation>
    </message>
    <message>
        <source>A retention range of %1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>На другом компьютере изменили диапазон хранения %1; это изменение сохранено, а ваше — нет.</translation>
    </message>
    <message>
        <source>An e-mail address in your account settings was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>На другом компьютере изменили адрес электронной почты в настройках вашей учётной записи; это изменение сохранено, а ваше — нет.</translation>
    </message>
    <message>
        <source>A command run before or after backups of %1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>На другом компьютере изменили команду, выполняемую до или после резервного копирования %1; это изменение сохранено, а ваше — нет.</translation>
    </message>
    <message>
        <source>A time of the schedule "%1" that you removed was changed on another computer; it was kept as changed there.</source>
        <translation>Время расписания «%1», которое вы удалили, было изменено на другом компьютере; оно сохранено в том виде, в каком его изменили там.</translation>
    </message>
    <message>
        <source>An entry of %1 that you removed was changed on another computer; it was kept as changed there.</source>
        <translation>Запись %1, которую вы удалили, была изменена на другом компьютере; она сохранена в том виде, в каком её изменили там.</translation>
    </message>
    <message>
        <source>An entry you removed from your account settings was changed on another computer; it was kept as changed there.</source>
        <translation>Запись, которую вы удалили из настроек учётной записи, была изменена на другом компьютере; она сохранена в том виде, в каком её изменили там.</translation>
    </message>
</context>
<context>
    <name>utilQuarn</name>
    <message>
        <source>Success</source>
        <translation>Успешно</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Выполняется</translation>
    </message>
    <message>
        <source>Running (revived)</source>
        <translation>Выполняется (возобновлено)</translation>
    </message>
    <message>
        <source>Timed out</source>
        <translation>Время истекло</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Предупреждение</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Quota Exceeded</source>
        <translation>Квота превышена</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Пропущено по расписанию</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Отменено</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Пропущено</translation>
    </message>
    <message>
        <source>Abandoned</source>
        <translation>Заброшено</translation>
    </message>
    <message>
        <source>Unknown (%1)</source>
        <translation>Неизвестно (%1)</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Резервное копирование</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Восстановление</translation>
    </message>
    <message>
        <source>Cleanup</source>
        <translation>Очистка</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Разблокировка</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удаление</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Измерение</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Обновление</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Импорт</translation>
    </message>
    <message>
        <source>Reindex</source>
        <translation>Переиндексация</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Проверка</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Хранить все резервные копии всегда</translation>
    </message>
    <message>
        <source>New Storage Vault (%1)</source>
        <translation>Новое хранилище (%1)</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Ежечасно</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Ежедневно</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Еженедельно</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Ежемесячно</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Однократно</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Периодически</translation>
    </message>
    <message>
        <source>%1 minute(s) past the hour</source>
        <translation>%1 мин. после начала часа</translation>
    </message>
    <message>
        <source>Every %1 at %2:%3</source>
        <translation>Каждый %1 в %2:%3</translation>
    </message>
    <message>
        <source>Every month, on the %1 at %2:%3</source>
        <translation>Каждый месяц, %1 в %2:%3</translation>
    </message>
    <message>
        <source>Every %1</source>
        <translation>Каждые %1</translation>
    </message>
    <message>
        <source>offset by %1</source>
        <translation>со смещением %1</translation>
    </message>
    <message>
        <source>New Schedule (%1)</source>
        <translation>Новое расписание (%1)</translation>
    </message>
    <message>
        <source>New Protected Item (%1)</source>
        <translation>Новый защищаемый элемент (%1)</translation>
    </message>
    <message>
        <source>The file name %1 holds a line break and cannot be selected; restore its folder instead.</source>
        <translation>Имя файла %1 содержит перевод строки и не может быть выбрано; восстановите вместо этого его папку.</translation>
    </message>
    <message>
        <source>The file name %1 holds a line break and cannot be selected for removal.</source>
        <translation>Имя файла %1 содержит перевод строки и не может быть выбрано для удаления.</translation>
    </message>
    <message>
        <source>The password holds a line break and cannot be passed on.</source>
        <translation>Пароль содержит перевод строки и не может быть передан.</translation>
    </message>
    <message>
        <source>%1 backup job(s)</source>
        <translation>Резервных копий: %1</translation>
    </message>
    <message>
        <source>Backup jobs since %1</source>
        <translation>Резервные копии с %1</translation>
    </message>
    <message>
        <source>%1 day(s)</source>
        <translation>Дней: %1</translation>
    </message>
    <message>
        <source>%1 week(s)</source>
        <translation>Недель: %1</translation>
    </message>
    <message>
        <source>%1 month(s)</source>
        <translation>Месяцев: %1</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(нет)</translation>
    </message>
    <message>
        <source>One backup daily, for the last %1 day(s)</source>
        <translation>Одна копия в день за последние дни: %1</translation>
    </message>
    <message>
        <source>One backup monthly on the %2, for the last %1 month(s)</source>
        <translation>Одна копия в месяц, %2 числа, за последние месяцы: %1</translation>
    </message>
    <message>
        <source>One backup weekly every %2, for the last %1 week(s)</source>
        <translation>Одна копия в неделю, каждый %2, за последние недели: %1</translation>
    </message>
    <message>
        <source>Keep nothing (WARNING)</source>
        <translation>Ничего не хранить (ВНИМАНИЕ)</translation>
    </message>
    <message>
        <source>Keep %1</source>
        <translation>Хранить: %1</translation>
    </message>
    <message>
        <source>Keep (%1 rules)</source>
        <translation>Хранить (правил: %1)</translation>
    </message>
    <message>
        <source>Files and Folders</source>
        <translation>Файлы и папки</translation>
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
        <translation>Вывод программы</translation>
    </message>
    <message>
        <source>Windows Server System State</source>
        <translation>Состояние системы Windows Server</translation>
    </message>
    <message>
        <source>Windows System Backup</source>
        <translation>Резервная копия системы Windows</translation>
    </message>
    <message>
        <source>Application-Aware Writer</source>
        <translation>Модуль записи с учётом приложений</translation>
    </message>
    <message>
        <source>Microsoft Hyper-V</source>
        <translation>Microsoft Hyper-V</translation>
    </message>
    <message>
        <source>Disk Image</source>
        <translation>Образ диска</translation>
    </message>
    <message>
        <source>Not saved yet</source>
        <translation>Ещё не сохранено</translation>
    </message>
    <message>
        <source>Your changes are not on the server yet: they are sent when it answers again.</source>
        <translation>Ваши изменения ещё не на сервере: они будут отправлены, когда он снова ответит.</translation>
    </message>
</context>
<context>
    <name>CommandEditor</name>
    <message>
        <source>Frame</source>
        <translation>Рамка</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Запуск</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Команда</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>До</translation>
    </message>
    <message>
        <source>After</source>
        <translation>После</translation>
    </message>
</context>
<context>
    <name>PrePostCommandEditorDialog</name>
    <message>
        <source>Command</source>
        <translation>Команда</translation>
    </message>
    <message>
        <source>Run at:</source>
        <translation>Запуск:</translation>
    </message>
    <message>
        <source>Before task</source>
        <translation>До задачи</translation>
    </message>
    <message>
        <source>After task</source>
        <translation>После задачи</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>Команда:</translation>
    </message>
</context>
<context>
    <name>BackupJobAdvancedOptionsWidget</name>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>Skip if already running</source>
        <translation>Пропустить, если уже выполняется</translation>
    </message>
    <message>
        <source>Skip this scheduled backup job if another backup job is already running for the same Protected Item and Storage Vault.</source>
        <translation>Пропустить это запланированное задание, если для того же защищаемого элемента и того же хранилища уже выполняется другое.</translation>
    </message>
    <message>
        <source>Cancel if still running after:</source>
        <translation>Отменить, если выполняется дольше:</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Часы</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Минуты</translation>
    </message>
    <message>
        <source>Limit Storage Vault speed:</source>
        <translation>Ограничить скорость хранилища:</translation>
    </message>
    <message>
        <source> MB/s</source>
        <translation> МБ/с</translation>
    </message>
    <message>
        <source>Limit backup to use only 1 disk thread</source>
        <translation>Использовать только 1 поток диска</translation>
    </message>
    <message>
        <source>Prefer temporary files instead of RAM (slower)</source>
        <translation>Временные файлы вместо ОЗУ (медленнее)</translation>
    </message>
    <message>
        <source>Allow backup of zero files to succeed</source>
        <translation>Считать успешной копию без файлов</translation>
    </message>
</context>
<context>
    <name>ScheduleEditorDialog</name>
    <message>
        <source>Schedule</source>
        <translation>Расписание</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Ежечасно</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Ежедневно</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Еженедельно</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Ежемесячно</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Однократно</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Периодически</translation>
    </message>
    <message>
        <source>Minutes past hour:</source>
        <translation>Минут после начала часа:</translation>
    </message>
    <message>
        <source>Hour:</source>
        <translation>Час:</translation>
    </message>
    <message>
        <source>Day of week:</source>
        <translation>День недели:</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>Вс</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>Пн</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>Вт</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>Ср</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>Чт</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Пт</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Сб</translation>
    </message>
    <message>
        <source>Day of month:</source>
        <translation>День месяца:</translation>
    </message>
    <message>
        <source>Date (once only):</source>
        <translation>Дата (однократно):</translation>
    </message>
    <message>
        <source>Frequency:</source>
        <translation>Частота:</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>Смещение:</translation>
    </message>
    <message>
        <source> minute(s)</source>
        <translation> мин.</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Следующий</translation>
    </message>
    <message>
        <source>none</source>
        <translation>нет</translation>
    </message>
</context>
<context>
    <name>BackupRuleEditorDialog</name>
    <message>
        <source>General</source>
        <translation>Общие</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Время</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Команда</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Имя:</translation>
    </message>
    <message>
        <source>Protected Item:</source>
        <translation>Защищаемый элемент:</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>Хранилище:</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Описание</translation>
    </message>
    <message>
        <source>Also run:</source>
        <translation>Также запускать:</translation>
    </message>
    <message>
        <source>When PC starts</source>
        <translation>При запуске ПК</translation>
    </message>
    <message>
        <source>When PC starts, if the last job was Missed</source>
        <translation>При запуске ПК, если последнее задание пропущено</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>неизвестно</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Расписание</translation>
    </message>
</context>
<context>
    <name>RetentionRangeEditor</name>
    <message>
        <source>Retention Range</source>
        <translation>Диапазон хранения</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Диапазон</translation>
    </message>
    <message>
        <source>Last [...] backups</source>
        <translation>Последние [...] копий</translation>
    </message>
    <message>
        <source>All backups in the last [...]</source>
        <translation>Все копии за последние [...]</translation>
    </message>
    <message>
        <source>All backups newer than a specific date</source>
        <translation>Все копии новее указанной даты</translation>
    </message>
    <message>
        <source>One backup each day, for the last [...] days</source>
        <translation>Одна копия в день за последние [...] дней</translation>
    </message>
    <message>
        <source>One backup each week, for the last [...] weeks</source>
        <translation>Одна копия в неделю за последние [...] недель</translation>
    </message>
    <message>
        <source>One backup each month, for the last [...] months</source>
        <translation>Одна копия в месяц за последние [...] месяцев</translation>
    </message>
    <message>
        <source>Backups:</source>
        <translation>Копии:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Дата:</translation>
    </message>
    <message>
        <source>Days:</source>
        <translation>Дни:</translation>
    </message>
    <message>
        <source>Weeks:</source>
        <translation>Недели:</translation>
    </message>
    <message>
        <source>every</source>
        <translation>каждый</translation>
    </message>
    <message>
        <source>Months:</source>
        <translation>Месяцы:</translation>
    </message>
    <message>
        <source>on day</source>
        <translation>в день</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>воскресенье</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>понедельник</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>вторник</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>среда</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>четверг</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>пятница</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>суббота</translation>
    </message>
    <message>
        <source>Choose at least one day, week or month.</source>
        <translation>Выберите хотя бы один день, неделю или месяц.</translation>
    </message>
</context>
<context>
    <name>RetentionPolicyEditor</name>
    <message>
        <source>Retention Policy</source>
        <translation>Политика хранения</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Срок хранения</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Хранить все копии всегда</translation>
    </message>
    <message>
        <source>Only keep...</source>
        <translation>Хранить только...</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Диапазон</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>The server did not accept this user name and password.</source>
        <translation>Сервер не принял это имя пользователя и пароль.</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Войти</translation>
    </message>
    <message>
        <source>Only an administrator of this computer can sign it in to another account.</source>
        <translation>Только администратор этого компьютера может подключить его к другой учётной записи.</translation>
    </message>
    <message>
        <source>Too many wrong passwords were tried from your account on this computer. Please try again in a few minutes.</source>
        <translation>С вашей учётной записи на этом компьютере было введено слишком много неверных паролей. Повторите попытку через несколько минут.</translation>
    </message>
    <message>
        <source>Since the update, each account of this computer chooses automatic unlocking for itself. To unlock automatically again, sign in and turn it on in your account settings.</source>
        <translation>После обновления каждая учётная запись на этом компьютере сама выбирает автоматическую разблокировку. Чтобы снова разблокировать автоматически, войдите и включите её в настройках своей учётной записи.</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Имя пользователя</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Сервер</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Зарегистрироваться</translation>
    </message>
    <message>
        <source>&amp;Sign in</source>
        <translation>&amp;Войти</translation>
    </message>
    <message>
        <source>&amp;Signing in...</source>
        <translation>&amp;Выполняется вход...</translation>
    </message>
    <message>
        <source>Show advanced options</source>
        <translation>Показать дополнительные параметры</translation>
    </message>
    <message>
        <source>Couldn't log in.</source>
        <translation>Не удалось войти.</translation>
    </message>
    <message>
        <source>This computer was signed out. Sign in again to go on backing it up.</source>
        <translation>Этот компьютер был выведен из учётной записи. Войдите снова, чтобы продолжить резервное копирование.</translation>
    </message>
</context>
<context>
    <name>BackgroundedTrayIcon</name>
    <message>
        <source>Logged in as %1</source>
        <translation>Выполнен вход: %1</translation>
    </message>
    <message>
        <source>Not logged in</source>
        <translation>Вход не выполнен</translation>
    </message>
    <message>
        <source>Show interface...</source>
        <translation>Показать интерфейс...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Your changes wait to be sent to the server.</source>
        <translation>Ваши изменения ожидают отправки на сервер.</translation>
    </message>
</context>
<context>
    <name>ProgressBarModel</name>
    <message>
        <source>Starting...</source>
        <translation>Запуск...</translation>
    </message>
    <message>
        <source>[%1] Item %2 (%3) of %4 (%5)</source>
        <translation>[%1] Элемент %2 (%3) из %4 (%5)</translation>
    </message>
    <message>
        <source>%1 error(s)</source>
        <translation>Ошибок: %1</translation>
    </message>
    <message>
        <source>Item %1 (%2)</source>
        <translation>Элемент %1 (%2)</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Отмена...</translation>
    </message>
    <message>
        <source>Working...</source>
        <translation>Выполняется...</translation>
    </message>
    <message>
        <source>Failed (exit code %1)</source>
        <translation>Ошибка (код выхода %1)</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Отменено</translation>
    </message>
    <message>
        <source>1 error</source>
        <translation>Ошибок: 1</translation>
    </message>
    <message>
        <source>%1 errors</source>
        <translation>Ошибок: %1</translation>
    </message>
    <message>
        <source>Sent %1, Received %2</source>
        <translation>Отправлено %1, получено %2</translation>
    </message>
</context>
<context>
    <name>SourceEditorDialog</name>
    <message>
        <source>Protected Item</source>
        <translation>Защищаемый элемент</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Общие</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Элементы</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Команды</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Расписание</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Срок хранения</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Имя:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Тип:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Storage Vault</source>
        <translation>Хранилище</translation>
    </message>
    <message>
        <source>Policy</source>
        <translation>Политика</translation>
    </message>
    <message>
        <source>Revert to default</source>
        <translation>Вернуть по умолчанию</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Изменить...</translation>
    </message>
    <message>
        <source>Any custom Retention policies will override the default policy for the Storage Vault.</source>
        <translation>Собственные политики хранения заменяют политику хранилища по умолчанию.</translation>
    </message>
    <message>
        <source>Couldn't load this Protected Item.</source>
        <translation>Не удалось загрузить этот защищаемый элемент.</translation>
    </message>
    <message>
        <source>Unrecognized Protected Item type '%1'</source>
        <translation>Неизвестный тип защищаемого элемента '%1'</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>неизвестно</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(по умолчанию)</translation>
    </message>
</context>
<context>
    <name>FileEngineFrame</name>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Путь</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Параметры:</translation>
    </message>
    <message>
        <source>Take filesystem snapshot</source>
        <translation>Снимок файловой системы</translation>
    </message>
    <message>
        <source>Always re-scan unchanged files</source>
        <translation>Всегда проверять неизменённые файлы</translation>
    </message>
    <message>
        <source>I confirm EFS keys are exported</source>
        <translation>Подтверждаю, что ключи EFS экспортированы</translation>
    </message>
    <message>
        <source>Choose items...</source>
        <translation>Выбрать элементы...</translation>
    </message>
    <message>
        <source>Add single file...</source>
        <translation>Добавить файл...</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Исключить...</translation>
    </message>
    <message>
        <source>Add single folder...</source>
        <translation>Добавить папку...</translation>
    </message>
    <message>
        <source>Log in to network share</source>
        <translation>Войти в сетевую папку</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Включить</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Исключить</translation>
    </message>
    <message>
        <source>Exclude regex</source>
        <translation>Исключить (рег. выражение)</translation>
    </message>
    <message>
        <source>Network credentials</source>
        <translation>Сетевые учётные данные</translation>
    </message>
    <message>
        <source>Log in to %1 as user '%2'</source>
        <translation>Вход в %1 как пользователь '%2'</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
</context>
<context>
    <name>TreeFileFolderPicker</name>
    <message>
        <source>Select...</source>
        <translation>Выбор...</translation>
    </message>
    <message>
        <source>Select files and folders to back up:</source>
        <translation>Выберите файлы и папки для резервного копирования:</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>Browse UNC path</source>
        <translation>Обзор пути UNC</translation>
    </message>
    <message>
        <source>Show hidden files</source>
        <translation>Показывать скрытые файлы</translation>
    </message>
    <message>
        <source>Calculating size...</source>
        <translation>Вычисление размера...</translation>
    </message>
    <message>
        <source>Approximately %1</source>
        <translation>Примерно %1</translation>
    </message>
    <message>
        <source>Under %1</source>
        <translation>Менее %1</translation>
    </message>
    <message>
        <source>Over %1</source>
        <translation>Более %1</translation>
    </message>
    <message>
        <source>Enter path:</source>
        <translation>Введите путь:</translation>
    </message>
</context>
<context>
    <name>WinSmbCredentialsDialog</name>
    <message>
        <source>Network</source>
        <translation>Сеть</translation>
    </message>
    <message>
        <source>Network share:</source>
        <translation>Сетевая папка:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Имя пользователя:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Пароль:</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Сбросить</translation>
    </message>
</context>
<context>
    <name>FileItemEditorDialog</name>
    <message>
        <source>Exclude</source>
        <translation>Исключить</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Исключить...</translation>
    </message>
    <message>
        <source>Regular expression</source>
        <translation>Регулярное выражение</translation>
    </message>
    <message>
        <source>Enter a path or a pattern to exclude.</source>
        <translation>Введите путь или шаблон для исключения.</translation>
    </message>
    <message>
        <source>e.g.
- single-file.doc
- path/to/a/single-file.doc
- .cache
- /var/tmp
- *.avi
- download.r[0-9][0-9]</source>
        <translation>например:
- один-файл.doc
- путь/к/один-файл.doc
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
        <translation>Команда:</translation>
    </message>
    <message>
        <source>Working directory:</source>
        <translation>Рабочая папка:</translation>
    </message>
    <message>
        <source>Save as:</source>
        <translation>Сохранить как:</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(по умолчанию)</translation>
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
        <translation>Том буфера:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>По умолчанию (C:\)</translation>
    </message>
</context>
<context>
    <name>WindowsSystemEngineFrame</name>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Значение</translation>
    </message>
    <message>
        <source>Spool volume:</source>
        <translation>Том буфера:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>По умолчанию (C:\)</translation>
    </message>
    <message>
        <source>Add Volume...</source>
        <translation>Добавить том...</translation>
    </message>
    <message>
        <source>Add all critical volumes</source>
        <translation>Добавить все критические тома</translation>
    </message>
    <message>
        <source>Volume %1</source>
        <translation>Том %1</translation>
    </message>
    <message>
        <source>Enter volume:</source>
        <translation>Введите том:</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Not yet run</source>
        <translation>Ещё не выполнялось</translation>
    </message>
    <message>
        <source>No schedule</source>
        <translation>Нет расписания</translation>
    </message>
    <message>
        <source>Next %1</source>
        <translation>Следующее %1</translation>
    </message>
    <message>
        <source>Uninitialized</source>
        <translation>Не инициализировано</translation>
    </message>
    <message>
        <source>Storing %1 / %2</source>
        <translation>Хранится %1 / %2</translation>
    </message>
    <message>
        <source>Storing %1</source>
        <translation>Хранится %1</translation>
    </message>
    <message>
        <source>Logged in</source>
        <translation>Вход выполнен</translation>
    </message>
    <message>
        <source>Protecting %1</source>
        <translation>Защищено %1</translation>
    </message>
    <message>
        <source>Couldn't save changes.</source>
        <translation>Не удалось сохранить изменения.</translation>
    </message>
    <message>
        <source>Your changes are kept on this computer. Retry now, or they are sent with the next save.</source>
        <translation>Ваши изменения сохранены на этом компьютере. Повторите попытку сейчас, или они будут отправлены при следующем сохранении.</translation>
    </message>
    <message>
        <source>Saving changes...</source>
        <translation>Сохранение изменений...</translation>
    </message>
    <message>
        <source>Refreshing details...</source>
        <translation>Обновление сведений...</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Операция</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the Protected Item "%1"?</source>
        <translation>Вы действительно хотите удалить защищаемый элемент «%1»?</translation>
    </message>
    <message>
        <source>Backup Options</source>
        <translation>Параметры резервного копирования</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the storage vault "%1"?</source>
        <translation>Вы действительно хотите удалить хранилище «%1»?</translation>
    </message>
    <message>
        <source>Removing a storage vault will make it impossible to restore data!</source>
        <translation>После удаления хранилища восстановить данные будет невозможно!</translation>
    </message>
    <message>
        <source>No Storage Vaults are available for restore.</source>
        <translation>Нет хранилищ, доступных для восстановления.</translation>
    </message>
    <message>
        <source>The help site has opened in your web browser.</source>
        <translation>Сайт справки открыт в вашем веб-браузере.</translation>
    </message>
    <message>
        <source>Some of your changes were not saved.</source>
        <translation>Некоторые ваши изменения не сохранены.</translation>
    </message>
    <message>
        <source>These settings were changed elsewhere while you edited them. The other change was kept:</source>
        <translation>Эти параметры были изменены в другом месте, пока вы их редактировали. Сохранено другое изменение:</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Резервное копирование</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Восстановление</translation>
    </message>
    <message>
        <source>History</source>
        <translation>История</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Учётная запись</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>Overview</source>
        <translation>Обзор</translation>
    </message>
    <message>
        <source>Protected Items</source>
        <translation>Защищаемые элементы</translation>
    </message>
    <message>
        <source>Add Protected Item</source>
        <translation>Добавить защищаемый элемент</translation>
    </message>
    <message>
        <source>Storage Vaults</source>
        <translation>Хранилища</translation>
    </message>
    <message>
        <source>Add Storage Vault</source>
        <translation>Добавить хранилище</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Устройства</translation>
    </message>
    <message>
        <source>Account...</source>
        <translation>Учётная запись...</translation>
    </message>
    <message>
        <source>Change account settings</source>
        <translation>Изменить настройки учётной записи</translation>
    </message>
    <message>
        <source>Scan for other installed products</source>
        <translation>Найти другие установленные продукты</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Программа</translation>
    </message>
    <message>
        <source>Version %1 "%2"</source>
        <translation>Версия %1 «%2»</translation>
    </message>
    <message>
        <source>Refreshing...</source>
        <translation>Обновление...</translation>
    </message>
    <message>
        <source>Import...</source>
        <translation>Импорт...</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Дополнительно</translation>
    </message>
    <message>
        <source>Apply retention rules now</source>
        <translation>Применить правила хранения сейчас</translation>
    </message>
    <message>
        <source>Backup...</source>
        <translation>Резервное копирование...</translation>
    </message>
    <message>
        <source>Delete...</source>
        <translation>Удалить...</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Изменить...</translation>
    </message>
    <message>
        <source>Export configuration</source>
        <translation>Экспортировать конфигурацию</translation>
    </message>
    <message>
        <source>Rebuild indexes</source>
        <translation>Перестроить индексы</translation>
    </message>
    <message>
        <source>Restore...</source>
        <translation>Восстановить...</translation>
    </message>
</context>
<context>
    <name>ISourceEngine</name>
    <message>
        <source>All databases are already selected for backup.
        To select a single database, first remove the "All database items" entry.</source>
        <translation>Все базы данных уже выбраны для резервного копирования.
        Чтобы выбрать одну базу данных, сначала удалите запись "Все элементы базы данных".</translation>
    </message>
    <message>
        <source>Enter a single database table name:</source>
        <translation>Введите имя одной таблицы базы данных:</translation>
    </message>
    <message>
        <source>All databases are already selected for backup.
To select a single database, first remove the "All database items" entry.</source>
        <translation>Все базы данных уже выбраны для резервного копирования.
Чтобы выбрать одну базу данных, сначала удалите запись "Все элементы базы данных".</translation>
    </message>
</context>
<context>
    <name>MySQLEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>Choose databases...</source>
        <translation>Выбрать базы данных...</translation>
    </message>
    <message>
        <source>Choose databases</source>
        <translation>Выбрать базы данных</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Добавить все элементы базы данных</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Добавить элемент по имени...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Включить</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Исключить</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>Все элементы базы данных</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>База данных '%1'</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Имя пользователя:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Пароль:</translation>
    </message>
    <message>
        <source>Authentication</source>
        <translation>Аутентификация</translation>
    </message>
    <message>
        <source>Host:</source>
        <translation>Узел:</translation>
    </message>
    <message>
        <source>localhost</source>
        <translation>localhost</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Подключение</translation>
    </message>
    <message>
        <source>Isolation:</source>
        <translation>Изоляция:</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>По умолчанию</translation>
    </message>
    <message>
        <source>Transaction (InnoDB)</source>
        <translation>Транзакция (InnoDB)</translation>
    </message>
    <message>
        <source>Lock tables (InnoDB, MyISAM)</source>
        <translation>Блокировать таблицы (InnoDB, MyISAM)</translation>
    </message>
    <message>
        <source>No isolation</source>
        <translation>Без изоляции</translation>
    </message>
    <message>
        <source>Custom mysqldump path:</source>
        <translation>Свой путь к mysqldump:</translation>
    </message>
    <message>
        <source>Extra parameters:</source>
        <translation>Дополнительные параметры:</translation>
    </message>
    <message>
        <source>Spool to disk</source>
        <translation>Буферизовать на диск</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Дополнительно</translation>
    </message>
    <message>
        <source>A warning occurred while loading this MySQL backup.</source>
        <translation>При загрузке этой резервной копии MySQL возникло предупреждение.</translation>
    </message>
    <message>
        <source>Unknown MySQL isolation mode: %1</source>
        <translation>Неизвестный режим изоляции MySQL: %1</translation>
    </message>
    <message>
        <source>Select a custom mysqldump binary...</source>
        <translation>Выберите свою программу mysqldump...</translation>
    </message>
</context>
<context>
    <name>MSSQLEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>Choose tables...</source>
        <translation>Выбрать таблицы...</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Добавить все элементы базы данных</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Добавить элемент по имени...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Включить</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Исключить</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>Все элементы базы данных</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>База данных '%1'</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Сервер:</translation>
    </message>
    <message>
        <source>Instance name</source>
        <translation>Имя экземпляра</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Аутентификация:</translation>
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
        <translation>Имя пользователя</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Backup type:</source>
        <translation>Тип резервной копии:</translation>
    </message>
    <message>
        <source>Full (copy only)</source>
        <translation>Полная (только копия)</translation>
    </message>
    <message>
        <source>Full (base image)</source>
        <translation>Полная (базовый образ)</translation>
    </message>
    <message>
        <source>Differential increment</source>
        <translation>Дифференциальный прирост</translation>
    </message>
    <message>
        <source>Log (truncating)</source>
        <translation>Журнал (с усечением)</translation>
    </message>
    <message>
        <source>Log (no truncation)</source>
        <translation>Журнал (без усечения)</translation>
    </message>
</context>
<context>
    <name>ExchangeEDBEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>Choose tables...</source>
        <translation>Выбрать таблицы...</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Добавить все элементы базы данных</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Добавить элемент по имени...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Включить</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Исключить</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>Все элементы базы данных</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>База данных '%1'</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Режим:</translation>
    </message>
    <message>
        <source>EDB and logs, truncate ("FULL")</source>
        <translation>EDB и журналы, усечь ("FULL")</translation>
    </message>
    <message>
        <source>EDB and logs, no truncate ("COPY")</source>
        <translation>EDB и журналы, без усечения ("COPY")</translation>
    </message>
    <message>
        <source>Logs only, truncate ("INCREMENTAL")</source>
        <translation>Только журналы, усечь ("INCREMENTAL")</translation>
    </message>
    <message>
        <source>Logs only, no truncate ("DIFFERENTIAL")</source>
        <translation>Только журналы, без усечения ("DIFFERENTIAL")</translation>
    </message>
    <message>
        <source>A warning occurred while loading this Exchange backup.</source>
        <translation>При загрузке этой резервной копии Exchange возникло предупреждение.</translation>
    </message>
    <message>
        <source>Unrecognized Exchange backup type '%1', assuming 'FULL'</source>
        <translation>Нераспознанный тип резервной копии Exchange '%1', принимается 'FULL'</translation>
    </message>
</context>
<context>
    <name>HyperVEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Действие</translation>
    </message>
    <message>
        <source>Virtual Machine</source>
        <translation>Виртуальная машина</translation>
    </message>
    <message>
        <source>Choose VMs...</source>
        <translation>Выбрать ВМ...</translation>
    </message>
    <message>
        <source>Exclude file...</source>
        <translation>Исключить файл...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Включить</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Исключить</translation>
    </message>
    <message>
        <source>All VMs</source>
        <translation>Все ВМ</translation>
    </message>
    <message>
        <source>VM '%1'</source>
        <translation>ВМ '%1'</translation>
    </message>
    <message>
        <source>Select file...</source>
        <translation>Выбрать файл...</translation>
    </message>
</context>
<context>
    <name>SQLBrowserDialog</name>
    <message>
        <source>Browse...</source>
        <translation>Обзор...</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>Элемент</translation>
    </message>
    <message>
        <source>Select %1 to back up...</source>
        <translation>Выберите %1 для резервного копирования...</translation>
    </message>
    <message>
        <source>Failed to browse %1.</source>
        <translation>Не удалось просмотреть %1.</translation>
    </message>
</context>
<context>
    <name>MSSQLBrowserDialog</name>
    <message>
        <source>Microsoft SQL Server databases</source>
        <translation>базы данных Microsoft SQL Server</translation>
    </message>
</context>
<context>
    <name>MySQLBrowserDialog</name>
    <message>
        <source>MySQL databases</source>
        <translation>базы данных MySQL</translation>
    </message>
</context>
<context>
    <name>ExchangeEDBBrowserDialog</name>
    <message>
        <source>Exchange Organization</source>
        <translation>Организация Exchange</translation>
    </message>
    <message>
        <source>Microsoft Exchange databases</source>
        <translation>базы данных Microsoft Exchange</translation>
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
        <translation>виртуальные машины Hyper-V</translation>
    </message>
</context>
<context>
    <name>VSSWriterEngineProps</name>
    <message>
        <source>Unknown (%1)</source>
        <translation>Неизвестно (%1)</translation>
    </message>
    <message>
        <source>Malformed property '%1', skipping</source>
        <translation>Неверное свойство '%1', пропускается</translation>
    </message>
</context>
<context>
    <name>VSSWriterEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>VSS Writer</source>
        <translation>Модуль записи VSS</translation>
    </message>
    <message>
        <source>Component</source>
        <translation>Компонент</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Режим:</translation>
    </message>
    <message>
        <source>VSS Full</source>
        <translation>VSS полная</translation>
    </message>
    <message>
        <source>VSS Copy</source>
        <translation>VSS копия</translation>
    </message>
    <message>
        <source>VSS Incremental</source>
        <translation>VSS инкрементная</translation>
    </message>
    <message>
        <source>VSS Differential</source>
        <translation>VSS дифференциальная</translation>
    </message>
    <message>
        <source>VSS Log</source>
        <translation>VSS журнал</translation>
    </message>
    <message>
        <source>VSS Other</source>
        <translation>VSS другое</translation>
    </message>
    <message>
        <source>A warning occurred while loading this backup.</source>
        <translation>При загрузке этой резервной копии возникло предупреждение.</translation>
    </message>
    <message>
        <source>All writer components</source>
        <translation>Все компоненты модуля записи</translation>
    </message>
</context>
<context>
    <name>VSSComponentBrowser</name>
    <message>
        <source>VSS Writer components</source>
        <translation>Компоненты модулей записи VSS</translation>
    </message>
    <message>
        <source>Select VSS Writer components for backup...</source>
        <translation>Выберите компоненты модулей записи VSS для резервного копирования...</translation>
    </message>
    <message>
        <source>Failed to browse VSS components.</source>
        <translation>Не удалось просмотреть компоненты VSS.</translation>
    </message>
</context>
<context>
    <name>SourceEditorFirstCreationWizard</name>
    <message>
        <source>New Protected Item</source>
        <translation>Новый защищаемый элемент</translation>
    </message>
    <message>
        <source>Configure settings for the new Protected Item</source>
        <translation>Настройка нового защищаемого элемента</translation>
    </message>
    <message>
        <source>Select items to be backed up</source>
        <translation>Выберите, что будет копироваться</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Команды</translation>
    </message>
    <message>
        <source>Add commands to run before or after the backup job</source>
        <translation>Команды до или после резервного копирования</translation>
    </message>
    <message>
        <source>Schedules</source>
        <translation>Расписания</translation>
    </message>
    <message>
        <source>Choose when the backup job should run</source>
        <translation>Выберите, когда запускать копирование</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Срок хранения</translation>
    </message>
    <message>
        <source>Configure how many older backup snapshots to keep</source>
        <translation>Сколько старых копий хранить</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Готово</translation>
    </message>
    <message>
        <source>Process completed</source>
        <translation>Процесс завершён</translation>
    </message>
    <message>
        <source>You have completed setting up the new Protected Item.</source>
        <translation>Новый защищаемый элемент настроен.</translation>
    </message>
    <message>
        <source>Default (no extra commands)</source>
        <translation>По умолчанию (без дополнительных команд)</translation>
    </message>
    <message>
        <source>Run a backup now</source>
        <translation>Запустить копирование сейчас</translation>
    </message>
</context>
<context>
    <name>WinDiskEngineFrame</name>
    <message>
        <source>Disk</source>
        <translation>Диск</translation>
    </message>
    <message>
        <source>Data Size</source>
        <translation>Объём данных</translation>
    </message>
    <message>
        <source>Total Size</source>
        <translation>Общий размер</translation>
    </message>
    <message>
        <source>Forensic mode</source>
        <translation>Криминалистический режим</translation>
    </message>
    <message>
        <source>All disks (%1)</source>
        <translation>Все диски (%1)</translation>
    </message>
    <message>
        <source>Unlabelled partition</source>
        <translation>Раздел без метки</translation>
    </message>
    <message>
        <source>%1 volume</source>
        <translation>Том %1</translation>
    </message>
    <message>
        <source>Failed to browse local disks</source>
        <translation>Не удалось получить список локальных дисков</translation>
    </message>
    <message>
        <source>Protected Item using unsupported setting or feature</source>
        <translation>Защищаемый элемент с неподдерживаемой настройкой</translation>
    </message>
    <message>
        <source>Missing selected disk</source>
        <translation>Выбранный диск отсутствует</translation>
    </message>
    <message>
        <source>Missing excluded disk</source>
        <translation>Исключённый диск отсутствует</translation>
    </message>
    <message>
        <source>Missing selected partition</source>
        <translation>Выбранный раздел отсутствует</translation>
    </message>
    <message>
        <source>Missing excluded partition</source>
        <translation>Исключённый раздел отсутствует</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
</context>
<context>
    <name>SSHTunnelDialog</name>
    <message>
        <source>SSH Tunnel</source>
        <translation>SSH-туннель</translation>
    </message>
    <message>
        <source>SSH Server:</source>
        <translation>SSH-сервер:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Имя пользователя:</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Аутентификация:</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Private key</source>
        <translation>Закрытый ключ</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Пароль:</translation>
    </message>
    <message>
        <source>Private key:</source>
        <translation>Закрытый ключ:</translation>
    </message>
    <message>
        <source>Verification:</source>
        <translation>Проверка:</translation>
    </message>
    <message>
        <source>Custom path to known_hosts file...</source>
        <translation>Свой путь к файлу known_hosts...</translation>
    </message>
    <message>
        <source>Allow any host key</source>
        <translation>Разрешить любой ключ узла</translation>
    </message>
    <message>
        <source>Native (~/.ssh/known_hosts and the system's known_hosts file)</source>
        <translation>Системный (~/.ssh/known_hosts и файл known_hosts системы)</translation>
    </message>
    <message>
        <source>Select a custom path to known_hosts file...</source>
        <translation>Выбрать свой путь к файлу known_hosts...</translation>
    </message>
    <message>
        <source>hostname:22</source>
        <translation>имя-узла:22</translation>
    </message>
</context>
<context>
    <name>AddReplicaMemberDialog</name>
    <message>
        <source>MongoDB Replica Set Member</source>
        <translation>Участник набора реплик MongoDB</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Адрес:</translation>
    </message>
</context>
<context>
    <name>MongoDBBrowserDialog</name>
    <message>
        <source>MongoDB databases</source>
        <translation>базы данных MongoDB</translation>
    </message>
</context>
<context>
    <name>MongoDBEngineFrame</name>
    <message>
        <source>Authentication</source>
        <translation>Аутентификация</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Подключение</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Дополнительно</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Имя пользователя:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Пароль:</translation>
    </message>
    <message>
        <source>Authentication Database:</source>
        <translation>База аутентификации:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Тип:</translation>
    </message>
    <message>
        <source>Direct Connection</source>
        <translation>Прямое подключение</translation>
    </message>
    <message>
        <source>SSH Tunnel</source>
        <translation>SSH-туннель</translation>
    </message>
    <message>
        <source>Replica Set</source>
        <translation>Набор реплик</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Сервер:</translation>
    </message>
    <message>
        <source>Members:</source>
        <translation>Участники:</translation>
    </message>
    <message>
        <source>Use SSL protocol</source>
        <translation>Использовать протокол SSL</translation>
    </message>
    <message>
        <source>Allow self-signed certificate</source>
        <translation>Разрешить самоподписанный сертификат</translation>
    </message>
    <message>
        <source>Allow invalid hostnames</source>
        <translation>Разрешить недопустимые имена узлов</translation>
    </message>
    <message>
        <source>The stored connection settings could not be read. They are kept as stored unless you change the connection here.</source>
        <translation>Не удалось прочитать сохранённые параметры подключения. Они сохраняются без изменений, пока вы не измените подключение здесь.</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>CA file path:</source>
        <translation>Путь к файлу CA:</translation>
    </message>
    <message>
        <source>Client certificate path:</source>
        <translation>Путь к сертификату клиента:</translation>
    </message>
    <message>
        <source>Client key password:</source>
        <translation>Пароль ключа клиента:</translation>
    </message>
    <message>
        <source>Custom mongo shell path:</source>
        <translation>Свой путь к оболочке mongo:</translation>
    </message>
    <message>
        <source>Custom mongodump path:</source>
        <translation>Свой путь к mongodump:</translation>
    </message>
    <message>
        <source>Local address:</source>
        <translation>Локальный адрес:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Имя:</translation>
    </message>
    <message>
        <source>Nearest</source>
        <translation>Ближайший</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Необязательно</translation>
    </message>
    <message>
        <source>Primary</source>
        <translation>Основной</translation>
    </message>
    <message>
        <source>Primary Preferred</source>
        <translation>Предпочтительно основной</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>Случайный</translation>
    </message>
    <message>
        <source>Read Preference:</source>
        <translation>Предпочтение чтения:</translation>
    </message>
    <message>
        <source>Remote address:</source>
        <translation>Удалённый адрес:</translation>
    </message>
    <message>
        <source>SSH Tunnel...</source>
        <translation>SSH-туннель...</translation>
    </message>
    <message>
        <source>SSH Tunnel:</source>
        <translation>SSH-туннель:</translation>
    </message>
    <message>
        <source>SSL</source>
        <translation>SSL</translation>
    </message>
    <message>
        <source>Secondary</source>
        <translation>Вторичный</translation>
    </message>
    <message>
        <source>Secondary Preferred</source>
        <translation>Предпочтительно вторичный</translation>
    </message>
    <message>
        <source>Select a .pem file that contains both the TLS/SSL certificate and key.</source>
        <translation>Выберите файл .pem, содержащий и сертификат TLS/SSL, и ключ.</translation>
    </message>
    <message>
        <source>Select a Certificate Authority file...</source>
        <translation>Выбрать файл центра сертификации...</translation>
    </message>
    <message>
        <source>Select a custom mongo shell binary...</source>
        <translation>Выбрать свою программу оболочки mongo...</translation>
    </message>
    <message>
        <source>Select a custom mongodump binary...</source>
        <translation>Выбрать свою программу mongodump...</translation>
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
        <translation>Добавить хранилище</translation>
    </message>
    <message>
        <source>Request a new Storage Vault from your storage provider:</source>
        <translation>Запросить новое хранилище у поставщика:</translation>
    </message>
    <message>
        <source>Custom...</source>
        <translation>Другое...</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Загрузка...</translation>
    </message>
    <message>
        <source>Couldn't load Storage Vaults from the server.</source>
        <translation>Не удалось загрузить хранилища с сервера.</translation>
    </message>
    <message>
        <source>Invalid response from the server.</source>
        <translation>Недопустимый ответ сервера.</translation>
    </message>
    <message>
        <source>Failed to add Storage Vault.</source>
        <translation>Не удалось добавить хранилище.</translation>
    </message>
    <message>
        <source>Failed to refresh Storage Vaults.</source>
        <translation>Не удалось обновить хранилища.</translation>
    </message>
</context>
<context>
    <name>B2BucketBrowserDialog</name>
    <message>
        <source>Couldn't retrieve list of buckets.</source>
        <translation>Не удалось получить список бакетов.</translation>
    </message>
    <message>
        <source>Couldn't create bucket.</source>
        <translation>Не удалось создать бакет.</translation>
    </message>
</context>
<context>
    <name>CloudBucketBrowserDialog</name>
    <message>
        <source>Browse...</source>
        <translation>Обзор...</translation>
    </message>
    <message>
        <source>Add new...</source>
        <translation>Добавить...</translation>
    </message>
    <message>
        <source>Bucket</source>
        <translation>Бакет</translation>
    </message>
    <message>
        <source>Enter new bucket name:</source>
        <translation>Имя нового бакета:</translation>
    </message>
</context>
<context>
    <name>DestinationEditorDialog</name>
    <message>
        <source>Storage Vault</source>
        <translation>Хранилище</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Общие</translation>
    </message>
    <message>
        <source>Storage</source>
        <translation>Хранение</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Команда</translation>
    </message>
    <message>
        <source>Encryption</source>
        <translation>Шифрование</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Имя:</translation>
    </message>
    <message>
        <source>Retention:</source>
        <translation>Срок хранения:</translation>
    </message>
    <message>
        <source>Change...</source>
        <translation>Изменить...</translation>
    </message>
    <message>
        <source>Unauthorized to make changes.</source>
        <translation>Нет прав на изменения.</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Автоматически</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Включено</translation>
    </message>
    <message>
        <source>Retention policy applies individually for each Protected Item backed up inside this Storage Vault. Retention policies may be overridden for each Protected Item.</source>
        <translation>Политика хранения применяется отдельно к каждому защищаемому элементу, копируемому в это хранилище. Для каждого защищаемого элемента её можно переопределить.</translation>
    </message>
    <message>
        <source>Compression:</source>
        <translation>Сжатие:</translation>
    </message>
    <message>
        <source>Deduplication:</source>
        <translation>Дедупликация:</translation>
    </message>
    <message>
        <source>Encryption:</source>
        <translation>Шифрование:</translation>
    </message>
    <message>
        <source>Initialized:</source>
        <translation>Инициализировано:</translation>
    </message>
    <message>
        <source>Key:</source>
        <translation>Ключ:</translation>
    </message>
</context>
<context>
    <name>DestinationLocationDialog</name>
    <message>
        <source>Storage Location</source>
        <translation>Место хранения</translation>
    </message>
</context>
<context>
    <name>DestinationLocationFrame</name>
    <message>
        <source>Spanned</source>
        <translation>Распределённое</translation>
    </message>
    <message>
        <source>Are you sure you want to continue?</source>
        <translation>Продолжить?</translation>
    </message>
    <message>
        <source>Local Path</source>
        <translation>Локальный путь</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>Путь:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Обзор...</translation>
    </message>
    <message>
        <source>Network share authentication</source>
        <translation>Проверка подлинности сетевого ресурса</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Имя пользователя:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Пароль:</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Очистить</translation>
    </message>
    <message>
        <source>If the bucket does not exist, it will be automatically created in the "US East (N. Virginia)" region.</source>
        <translation>Если бакет не существует, он будет автоматически создан в регионе «US East (N. Virginia)».</translation>
    </message>
    <message>
        <source>Hostname:</source>
        <translation>Имя узла:</translation>
    </message>
    <message>
        <source>Bucket ID:</source>
        <translation>ID бакета:</translation>
    </message>
    <message>
        <source>Bucket Key:</source>
        <translation>Ключ бакета:</translation>
    </message>
    <message>
        <source>Access key:</source>
        <translation>Ключ доступа:</translation>
    </message>
    <message>
        <source>Secret key:</source>
        <translation>Секретный ключ:</translation>
    </message>
    <message>
        <source>Bucket:</source>
        <translation>Бакет:</translation>
    </message>
    <message>
        <source>Subdirectory:</source>
        <translation>Подкаталог:</translation>
    </message>
    <message>
        <source>Region:</source>
        <translation>Регион:</translation>
    </message>
    <message>
        <source>Use V2 signing</source>
        <translation>Использовать подпись V2</translation>
    </message>
    <message>
        <source>Native (external ~/.ssh/config file)</source>
        <translation>Системный (внешний файл ~/.ssh/config)</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Private key</source>
        <translation>Закрытый ключ</translation>
    </message>
    <message>
        <source>Native (external ~/.ssh/known_hosts file)</source>
        <translation>Системный (внешний файл ~/.ssh/known_hosts)</translation>
    </message>
    <message>
        <source>Allow any host key</source>
        <translation>Разрешить любой ключ узла</translation>
    </message>
    <message>
        <source>Custom path to known_hosts file...</source>
        <translation>Свой путь к файлу known_hosts...</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Адрес:</translation>
    </message>
    <message>
        <source>Remote path:</source>
        <translation>Удалённый путь:</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Аутентификация:</translation>
    </message>
    <message>
        <source>Private key:</source>
        <translation>Закрытый ключ:</translation>
    </message>
    <message>
        <source>Verification:</source>
        <translation>Проверка:</translation>
    </message>
    <message>
        <source>Plaintext</source>
        <translation>Без шифрования</translation>
    </message>
    <message>
        <source>Implicit FTPS</source>
        <translation>Неявный FTPS</translation>
    </message>
    <message>
        <source>Explicit FTPS</source>
        <translation>Явный FTPS</translation>
    </message>
    <message>
        <source>Security:</source>
        <translation>Безопасность:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Порт:</translation>
    </message>
    <message>
        <source>Directory:</source>
        <translation>Каталог:</translation>
    </message>
    <message>
        <source>Store in default home directory</source>
        <translation>Хранить в домашнем каталоге по умолчанию</translation>
    </message>
    <message>
        <source>Custom directory</source>
        <translation>Свой каталог</translation>
    </message>
    <message>
        <source>Connections:</source>
        <translation>Подключения:</translation>
    </message>
    <message>
        <source>Accept invalid SSL certificate from the FTP server</source>
        <translation>Принимать недействительный SSL-сертификат FTP-сервера</translation>
    </message>
    <message>
        <source>Default (none)</source>
        <translation>По умолчанию (нет)</translation>
    </message>
    <message>
        <source>Realm address:</source>
        <translation>Адрес области:</translation>
    </message>
    <message>
        <source>Account name:</source>
        <translation>Имя учётной записи:</translation>
    </message>
    <message>
        <source>Account key:</source>
        <translation>Ключ учётной записи:</translation>
    </message>
    <message>
        <source>Container:</source>
        <translation>Контейнер:</translation>
    </message>
    <message>
        <source>The container will be automatically created if it does not exist.</source>
        <translation>Контейнер будет создан автоматически, если он не существует.</translation>
    </message>
    <message>
        <source>Key ID:</source>
        <translation>ID ключа:</translation>
    </message>
    <message>
        <source>Application key:</source>
        <translation>Ключ приложения:</translation>
    </message>
    <message>
        <source>Bucket name:</source>
        <translation>Имя бакета:</translation>
    </message>
    <message>
        <source>Optional settings</source>
        <translation>Дополнительные параметры</translation>
    </message>
    <message>
        <source>Set to zero to use the default connection limit.</source>
        <translation>Укажите ноль, чтобы использовать ограничение подключений по умолчанию.</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Подключение</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Дополнительно</translation>
    </message>
    <message>
        <source>Auth Endpoint:</source>
        <translation>Точка аутентификации:</translation>
    </message>
    <message>
        <source>API Key:</source>
        <translation>Ключ API:</translation>
    </message>
    <message>
        <source>Domain name:</source>
        <translation>Имя домена:</translation>
    </message>
    <message>
        <source>Tenant name:</source>
        <translation>Имя арендатора:</translation>
    </message>
    <message>
        <source>Tenant ID:</source>
        <translation>ID арендатора:</translation>
    </message>
    <message>
        <source>Tenant Domain:</source>
        <translation>Домен арендатора:</translation>
    </message>
    <message>
        <source>Trust ID:</source>
        <translation>ID доверия:</translation>
    </message>
    <message>
        <source>Container Policy:</source>
        <translation>Политика контейнера:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Необязательно</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>По умолчанию</translation>
    </message>
    <message>
        <source>If different from user domain</source>
        <translation>Если отличается от домена пользователя</translation>
    </message>
    <message>
        <source>If container does not exist</source>
        <translation>Если контейнер не существует</translation>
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
        <translation>S3-совместимое</translation>
    </message>
    <message>
        <source>Amazon S3 China (Beijing) Isolated Region</source>
        <translation>Amazon S3 Китай (Пекин), изолированный регион</translation>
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
        <translation>ВНИМАНИЕ: удаление целевого расположения из распределённой группы может помешать приложению найти данные. Перед удалением целевого расположения убедитесь, что все данные перемещены в одно из оставшихся расположений.</translation>
    </message>
    <message>
        <source>Windows network authentication</source>
        <translation>Сетевая проверка подлинности Windows</translation>
    </message>
</context>
<context>
    <name>utilQuarnPolicy</name>
    <message>
        <source>Local Path: [%1]</source>
        <translation>Локальный путь: [%1]</translation>
    </message>
    <message>
        <source>Spanned</source>
        <translation>Распределённое</translation>
    </message>
    <message>
        <source>Storage</source>
        <translation>Хранение</translation>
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
        <translation>S3-совместимое</translation>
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
        <translation>Восстановить</translation>
    </message>
    <message>
        <source>Delete this snapshot...</source>
        <translation>Удалить этот снимок...</translation>
    </message>
    <message>
        <source>Delete Files...</source>
        <translation>Удалить файлы...</translation>
    </message>
    <message>
        <source>Select a Storage Vault</source>
        <translation>Выберите хранилище</translation>
    </message>
    <message>
        <source>This wizard will guide you through the process of restoring your data.</source>
        <translation>Этот мастер поможет вам восстановить данные.</translation>
    </message>
    <message>
        <source>Please select a Storage Vault to restore from:</source>
        <translation>Выберите хранилище, из которого нужно восстановить данные:</translation>
    </message>
    <message>
        <source>No data is available inside the selected Storage Vault.</source>
        <translation>В выбранном хранилище нет данных.</translation>
    </message>
    <message>
        <source>Select a Protected Item</source>
        <translation>Выберите защищаемый элемент</translation>
    </message>
    <message>
        <source>Select a Protected Item to restore:</source>
        <translation>Выберите защищаемый элемент для восстановления:</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Protected Item</source>
        <translation>Защищаемый элемент</translation>
    </message>
    <message>
        <source>Backup date</source>
        <translation>Дата копии</translation>
    </message>
    <message>
        <source>Show items from other devices</source>
        <translation>Показать элементы с других устройств</translation>
    </message>
    <message>
        <source>Show unknown items</source>
        <translation>Показать неизвестные элементы</translation>
    </message>
    <message>
        <source>Select items</source>
        <translation>Выбор элементов</translation>
    </message>
    <message>
        <source>All items</source>
        <translation>Все элементы</translation>
    </message>
    <message>
        <source>Select items...</source>
        <translation>Выбрать элементы...</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Путь</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Изменён</translation>
    </message>
    <message>
        <source>Select an output directory</source>
        <translation>Выберите папку назначения</translation>
    </message>
    <message>
        <source>Restore as:</source>
        <translation>Восстановить как:</translation>
    </message>
    <message>
        <source>Files and Folders</source>
        <translation>Файлы и папки</translation>
    </message>
    <message>
        <source>Download only, do not save</source>
        <translation>Только загрузить, не сохранять</translation>
    </message>
    <message>
        <source>Program Input</source>
        <translation>Ввод в программу</translation>
    </message>
    <message>
        <source>Select an output directory:</source>
        <translation>Выберите папку назначения:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Обзор...</translation>
    </message>
    <message>
        <source>Overwrite existing files</source>
        <translation>Перезаписывать существующие файлы</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>Команда:</translation>
    </message>
    <message>
        <source>Process multiple files using:</source>
        <translation>Обрабатывать несколько файлов с помощью:</translation>
    </message>
    <message>
        <source>Multiple commands</source>
        <translation>Несколько команд</translation>
    </message>
    <message>
        <source>Tar stream</source>
        <translation>Поток tar</translation>
    </message>
    <message>
        <source>Progress...</source>
        <translation>Ход выполнения...</translation>
    </message>
    <message>
        <source>No Storage Vaults are available for restore.</source>
        <translation>Нет хранилищ, доступных для восстановления.</translation>
    </message>
    <message>
        <source>Couldn't retrieve a list of snapshots from this Storage Vault.</source>
        <translation>Не удалось получить список снимков из этого хранилища.</translation>
    </message>
    <message>
        <source>Couldn't retrieve a list of snapshots from this destination!</source>
        <translation>Не удалось получить список снимков из этого места назначения!</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>неизвестно</translation>
    </message>
    <message>
        <source>%1 (Device "%2")</source>
        <translation>%1 (устройство «%2»)</translation>
    </message>
    <message>
        <source>Latest</source>
        <translation>Последний</translation>
    </message>
    <message>
        <source>%1 snapshot(s)</source>
        <translation>Снимков: %1</translation>
    </message>
    <message>
        <source>Delete backup job</source>
        <translation>Удалить задание резервного копирования</translation>
    </message>
    <message>
        <source>Are you sure you want to remove this backup job?
It will no longer be possible to recover data from this job.</source>
        <translation>Вы действительно хотите удалить это задание резервного копирования?
Восстановить данные из этого задания будет невозможно.</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Удалить файлы</translation>
    </message>
    <message>
        <source>Selected %1 items will be deleted permanently, folders with all their contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Выбранные элементы (%1) будут удалены безвозвратно, папки — вместе со всем содержимым. Продолжить?
Удаление необратимо.</translation>
    </message>
    <message>
        <source>The output folder must be a full path.</source>
        <translation>Папка назначения должна быть указана полным путём.</translation>
    </message>
    <message>
        <source>The selected item will be deleted permanently, a folder with all its contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Выбранный элемент будет удалён безвозвратно — папка со всем содержимым. Продолжить?
Удаление необратимо.</translation>
    </message>
    <message>
        <source>The selected folder will be deleted permanently, with all its contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Выбранная папка будет удалена безвозвратно вместе со всем содержимым. Продолжить?
Удаление необратимо.</translation>
    </message>
    <message>
        <source>The selected file will be deleted permanently. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Выбранный файл будет удалён безвозвратно. Продолжить?
Удаление необратимо.</translation>
    </message>
    <message>
        <source>Selected %1 files will be deleted permanently. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Выбранные файлы (%1) будут удалены безвозвратно. Продолжить?
Удаление необратимо.</translation>
    </message>
    <message>
        <source>deleted item</source>
        <translation>удалённый элемент</translation>
    </message>
    <message>
        <source>%1 (deleted)</source>
        <translation>%1 (удалён)</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::SnapshotTreeWidget</name>
    <message>
        <source>Loading...</source>
        <translation>Загрузка...</translation>
    </message>
    <message>
        <source>Couldn't retrieve file list for this snapshot!</source>
        <translation>Не удалось получить список файлов этого снимка!</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::SearchResult</name>
    <message>
        <source>Search</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Restore Selected Files...</source>
        <translation>Восстановить выбранные файлы...</translation>
    </message>
    <message>
        <source>Restore Selected Files</source>
        <translation>Восстановить выбранные файлы</translation>
    </message>
    <message>
        <source>Filename</source>
        <translation>Имя файла</translation>
    </message>
    <message>
        <source>contains</source>
        <translation>содержит</translation>
    </message>
    <message>
        <source>matches regex</source>
        <translation>соответствует регулярному выражению</translation>
    </message>
    <message>
        <source>equal</source>
        <translation>равно</translation>
    </message>
    <message>
        <source>Case Sensitive</source>
        <translation>С учётом регистра</translation>
    </message>
    <message>
        <source>File size...</source>
        <translation>Размер файла...</translation>
    </message>
    <message>
        <source>between</source>
        <translation>от</translation>
    </message>
    <message>
        <source>and</source>
        <translation>до</translation>
    </message>
    <message>
        <source>File modification time...</source>
        <translation>Время изменения файла...</translation>
    </message>
    <message>
        <source>Snapshots</source>
        <translation>Снимки</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Изменён</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>File Path</source>
        <translation>Путь к файлу</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Восстановить</translation>
    </message>
    <message>
        <source>Select a backup to search.</source>
        <translation>Выберите резервную копию для поиска.</translation>
    </message>
    <message>
        <source>Error loading search results.</source>
        <translation>Ошибка загрузки результатов поиска.</translation>
    </message>
    <message>
        <source>B</source>
        <translation>Б</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>КБ</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>МБ</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>ГБ</translation>
    </message>
    <message>
        <source>TB</source>
        <translation>ТБ</translation>
    </message>
    <message>
        <source>Some folders could not be searched.</source>
        <translation>Не удалось выполнить поиск в некоторых папках.</translation>
    </message>
    <message>
        <source>The selected files are from different backups. Select files of one backup to restore.</source>
        <translation>Выбранные файлы относятся к разным резервным копиям. Выберите файлы одной копии для восстановления.</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::BackupWizard</name>
    <message>
        <source>Backup</source>
        <translation>Резервное копирование</translation>
    </message>
    <message>
        <source>Select a Protected Item to back up</source>
        <translation>Выберите защищаемый элемент для резервного копирования</translation>
    </message>
    <message>
        <source>Select a Storage Vault to back up to</source>
        <translation>Выберите хранилище для резервной копии</translation>
    </message>
    <message>
        <source>Show advanced options</source>
        <translation>Показать дополнительные параметры</translation>
    </message>
    <message>
        <source>Couldn't start the backup.</source>
        <translation>Не удалось запустить резервное копирование.</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::ImportWizard</name>
    <message>
        <source>Import</source>
        <translation>Импорт</translation>
    </message>
    <message>
        <source>Import settings from another backup product</source>
        <translation>Импорт настроек из другого продукта резервного копирования</translation>
    </message>
    <message>
        <source>Couldn't retrieve product list for import.</source>
        <translation>Не удалось получить список продуктов для импорта.</translation>
    </message>
    <message>
        <source>Couldn't find any compatible backup products to import on this device.</source>
        <translation>На этом устройстве не найдено совместимых продуктов резервного копирования для импорта.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserDialog</name>
    <message>
        <source>Logs</source>
        <translation>Журналы</translation>
    </message>
    <message>
        <source>View log</source>
        <translation>Просмотр журнала</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Фильтр</translation>
    </message>
    <message>
        <source>Filter job list</source>
        <translation>Фильтр списка заданий</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>Refresh job list</source>
        <translation>Обновить список заданий</translation>
    </message>
    <message>
        <source>Any type</source>
        <translation>Любой тип</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Резервное копирование</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Восстановить</translation>
    </message>
    <message>
        <source>Cleanup</source>
        <translation>Очистка</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Разблокировка</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удаление</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Измерение</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Обновление</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Импорт</translation>
    </message>
    <message>
        <source>Reindex</source>
        <translation>Переиндексация</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Проверка</translation>
    </message>
    <message>
        <source>Any status</source>
        <translation>Любой статус</translation>
    </message>
    <message>
        <source>Any error status</source>
        <translation>Любой статус ошибки</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Успешно</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Выполняется</translation>
    </message>
    <message>
        <source>Running (revived)</source>
        <translation>Выполняется (возобновлено)</translation>
    </message>
    <message>
        <source>Timed out</source>
        <translation>Время истекло</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Предупреждение</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Quota exceeded</source>
        <translation>Квота превышена</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Пропущено по расписанию</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Отменено</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Пропущено</translation>
    </message>
    <message>
        <source>Abandoned</source>
        <translation>Заброшено</translation>
    </message>
    <message>
        <source>My device</source>
        <translation>Моё устройство</translation>
    </message>
    <message>
        <source>Any device</source>
        <translation>Любое устройство</translation>
    </message>
    <message>
        <source>Any Protected Item</source>
        <translation>Любой защищённый элемент</translation>
    </message>
    <message>
        <source>Any Storage Vault</source>
        <translation>Любое хранилище</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserFrame</name>
    <message>
        <source>Frame</source>
        <translation>Рамка</translation>
    </message>
    <message>
        <source>Failed to retrieve job information.</source>
        <translation>Не удалось получить сведения о заданиях.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserModel</name>
    <message>
        <source>unknown</source>
        <translation>неизвестно</translation>
    </message>
    <message>
        <source>n/a</source>
        <translation>н/д</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Статус</translation>
    </message>
    <message>
        <source>Protected Item</source>
        <translation>Защищаемый элемент</translation>
    </message>
    <message>
        <source>Storage Vault</source>
        <translation>Хранилище</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Начало</translation>
    </message>
    <message>
        <source>Ended</source>
        <translation>Окончание</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Длительность</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Файлы</translation>
    </message>
    <message>
        <source>Directories</source>
        <translation>Папки</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Отправлено</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Загружено</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Версия</translation>
    </message>
</context>
<context>
    <name>pellory::ProgressBarFrame</name>
    <message>
        <source>Operation</source>
        <translation>Операция</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Статус:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Длительность:</translation>
    </message>
    <message>
        <source>ETA:</source>
        <translation>Осталось:</translation>
    </message>
    <message>
        <source>Progress:</source>
        <translation>Ход выполнения:</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>Скорость:</translation>
    </message>
    <message>
        <source>Transfer:</source>
        <translation>Передача:</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Logs...</source>
        <translation>Журналы...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Время</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Сообщение</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Отмена...</translation>
    </message>
    <message>
        <source>Couldn't cancel.</source>
        <translation>Не удалось отменить.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::ReportDataModel</name>
    <message>
        <source>Time</source>
        <translation>Время</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Сообщение</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::ReportDialog</name>
    <message>
        <source>Report</source>
        <translation>Отчёт</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Сохранить...</translation>
    </message>
    <message>
        <source>Copy to clipboard</source>
        <translation>Копировать в буфер обмена</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Имя пользователя:</translation>
    </message>
    <message>
        <source>Account Name:</source>
        <translation>Имя учётной записи:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Тип:</translation>
    </message>
    <message>
        <source>Total Size:</source>
        <translation>Общий размер:</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Статус:</translation>
    </message>
    <message>
        <source>Files:</source>
        <translation>Файлы:</translation>
    </message>
    <message>
        <source>Started:</source>
        <translation>Начало:</translation>
    </message>
    <message>
        <source>Directories:</source>
        <translation>Папки:</translation>
    </message>
    <message>
        <source>Stopped:</source>
        <translation>Окончание:</translation>
    </message>
    <message>
        <source>Uploaded:</source>
        <translation>Отправлено:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Длительность:</translation>
    </message>
    <message>
        <source>Downloaded:</source>
        <translation>Загружено:</translation>
    </message>
    <message>
        <source>Protected Item:</source>
        <translation>Защищаемый элемент:</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>Устройство:</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>Хранилище:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Версия:</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Путь</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Изменён</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Файлы</translation>
    </message>
    <message>
        <source>Failed to load detail for this job.</source>
        <translation>Не удалось загрузить сведения об этом задании.</translation>
    </message>
    <message>
        <source>Username: %1</source>
        <translation>Имя пользователя: %1</translation>
    </message>
    <message>
        <source>Type: %1</source>
        <translation>Тип: %1</translation>
    </message>
    <message>
        <source>Status: %1</source>
        <translation>Статус: %1</translation>
    </message>
    <message>
        <source>Started: %1</source>
        <translation>Начало: %1</translation>
    </message>
    <message>
        <source>Stopped: %1</source>
        <translation>Окончание: %1</translation>
    </message>
    <message>
        <source>Duration: %1</source>
        <translation>Длительность: %1</translation>
    </message>
    <message>
        <source>Protected Item: %1</source>
        <translation>Защищаемый элемент: %1</translation>
    </message>
    <message>
        <source>Storage Vault: %1</source>
        <translation>Хранилище: %1</translation>
    </message>
    <message>
        <source>Account Name: %1</source>
        <translation>Имя учётной записи: %1</translation>
    </message>
    <message>
        <source>Total Size: %1</source>
        <translation>Общий размер: %1</translation>
    </message>
    <message>
        <source>Files: %1</source>
        <translation>Файлы: %1</translation>
    </message>
    <message>
        <source>Directories: %1</source>
        <translation>Папки: %1</translation>
    </message>
    <message>
        <source>Uploaded: %1</source>
        <translation>Отправлено: %1</translation>
    </message>
    <message>
        <source>Downloaded: %1</source>
        <translation>Загружено: %1</translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation>Устройство: %1</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Версия: %1</translation>
    </message>
    <message>
        <source>Could not save the report to %1.</source>
        <translation>Не удалось сохранить отчёт в %1.</translation>
    </message>
    <message>
        <source>Save report as...</source>
        <translation>Сохранить отчёт как...</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Текстовые файлы (*.txt)</translation>
    </message>
    <message>
        <source>Report copied to clipboard.</source>
        <translation>Отчёт скопирован в буфер обмена.</translation>
    </message>
    <message>
        <source>This snapshot is no longer in the Storage Vault: files were deleted from it later, and a new snapshot without them took its place, or the whole snapshot was deleted.</source>
        <translation>Этого снимка больше нет в хранилище: позже из него были удалены файлы и его место занял новый снимок без них, либо снимок был удалён целиком.</translation>
    </message>
    <message>
        <source>The snapshot that took its place holds the files that were kept.</source>
        <translation>Снимок, занявший его место, содержит сохранённые файлы.</translation>
    </message>
    <message>
        <source>Show Its Files</source>
        <translation>Показать его файлы</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::SourceOverviewFrame</name>
    <message>
        <source>Frame</source>
        <translation>Рамка</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>Задачи</translation>
    </message>
    <message>
        <source>Edit settings</source>
        <translation>Изменить настройки</translation>
    </message>
    <message>
        <source>Backup now</source>
        <translation>Создать копию сейчас</translation>
    </message>
    <message>
        <source>History</source>
        <translation>История</translation>
    </message>
</context>
<context>
    <name>RegisterDeviceDialog</name>
    <message>
        <source>New Device</source>
        <translation>Новое устройство</translation>
    </message>
    <message>
        <source>This new device must be registered into your backup account.

Enter a name for the new device:</source>
        <translation>Это новое устройство нужно зарегистрировать в вашей учётной записи резервного копирования.

Введите имя нового устройства:</translation>
    </message>
    <message>
        <source>Device name</source>
        <translation>Имя устройства</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Зарегистрироваться</translation>
    </message>
</context>
<context>
    <name>UserSettingsDialog</name>
    <message>
        <source>Unlock automatically at startup for %1 on this computer</source>
        <translation>Автоматически разблокировать при запуске для %1 на этом компьютере</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Учётная запись</translation>
    </message>
    <message>
        <source>Allow ## to browse file names</source>
        <translation>Разрешить ## просматривать имена файлов</translation>
    </message>
    <message>
        <source>Change...</source>
        <translation>Изменить...</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Отключиться</translation>
    </message>
    <message>
        <source>Receive backup reports</source>
        <translation>Получать отчёты о резервном копировании</translation>
    </message>
    <message>
        <source>Email address:</source>
        <translation>Адрес эл. почты:</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Язык:</translation>
    </message>
    <message>
        <source>Timezone:</source>
        <translation>Часовой пояс:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Имя пользователя:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Пароль:</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Подключение</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Сервер:</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>Account Name:</source>
        <translation>Имя учётной записи:</translation>
    </message>
    <message>
        <source>Lock...</source>
        <translation>Заблокировать...</translation>
    </message>
    <message>
        <source>Allow ## to reset my password</source>
        <translation>Разрешить ## сбрасывать мой пароль</translation>
    </message>
    <message>
        <source>Unlock automatically at startup</source>
        <translation>Разблокировать автоматически при запуске</translation>
    </message>
    <message>
        <source>Allow %1 to reset my password</source>
        <translation>Разрешить %1 сбрасывать мой пароль</translation>
    </message>
    <message>
        <source>Allow %1 to view file names</source>
        <translation>Разрешить %1 просматривать имена файлов</translation>
    </message>
    <message>
        <source>Couldn't change whether file names may be viewed.</source>
        <translation>Не удалось изменить, можно ли просматривать имена файлов.</translation>
    </message>
    <message>
        <source>Couldn't change whether the application unlocks automatically.</source>
        <translation>Не удалось изменить автоматическую разблокировку приложения.</translation>
    </message>
    <message>
        <source>Do you want to continue?</source>
        <translation>Продолжить?</translation>
    </message>
    <message>
        <source>Scheduled backups will no longer run in the background.</source>
        <translation>Запланированные резервные копии больше не будут выполняться в фоне.</translation>
    </message>
    <message>
        <source>Scheduled backups will still run in the background.</source>
        <translation>Запланированные резервные копии по-прежнему будут выполняться в фоне.</translation>
    </message>
    <message>
        <source>This action will disconnect you from the server.</source>
        <translation>Это действие отключит вас от сервера.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>Это действие заблокирует приложение: для его открытия потребуется пароль.</translation>
    </message>
</context>
<context>
    <name>HeldChangesBox</name>
    <message>
        <source>Some of your changes have not been saved to the server yet.</source>
        <translation>Некоторые ваши изменения ещё не сохранены на сервере.</translation>
    </message>
    <message>
        <source>Send them now, keep them on this computer to be sent the next time you sign in to this account on this server, or discard them?</source>
        <translation>Отправить их сейчас, сохранить на этом компьютере, чтобы отправить при следующем входе в эту учётную запись на этом сервере, или отбросить их?</translation>
    </message>
    <message>
        <source>They could not be sent.</source>
        <translation>Не удалось их отправить.</translation>
    </message>
    <message>
        <source>Send now</source>
        <translation>Отправить сейчас</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Отбросить</translation>
    </message>
    <message>
        <source>Couldn't keep your changes on this computer.</source>
        <translation>Не удалось сохранить ваши изменения на этом компьютере.</translation>
    </message>
</context>
<context>
    <name>DashboardFrame</name>
    <message>
        <source>Quota</source>
        <translation>Квота</translation>
    </message>
    <message>
        <source>News</source>
        <translation>Новости</translation>
    </message>
    <message>
        <source>Couldn't load news</source>
        <translation>Не удалось загрузить новости</translation>
    </message>
    <message>
        <source>Want to protect more data?</source>
        <translation>Хотите защитить больше данных?</translation>
    </message>
    <message>
        <source>Add a new Protected Item</source>
        <translation>Добавить новый защищаемый элемент</translation>
    </message>
    <message>
        <source>Protecting %1 of %2 allowed</source>
        <translation>Защищено %1 из разрешённых %2</translation>
    </message>
    <message>
        <source>Protecting %1 devices of %2 allowed</source>
        <translation>Защищено устройств: %1 из разрешённых %2</translation>
    </message>
    <message>
        <source>Storing %1 of %2 allowed</source>
        <translation>Хранится %1 из разрешённых %2</translation>
    </message>
    <message>
        <source>You have no Protected Items!
Get started by adding one</source>
        <translation>У вас нет защищаемых элементов!
Начните с добавления элемента</translation>
    </message>
    <message>
        <source>Dashboard</source>
        <translation>Панель</translation>
    </message>
</context>
<context>
    <name>UserChangePasswordDialog</name>
    <message>
        <source>Change password</source>
        <translation>Изменить пароль</translation>
    </message>
    <message>
        <source>Current password is incorrect</source>
        <translation>Текущий пароль неверен</translation>
    </message>
    <message>
        <source>Current password:</source>
        <translation>Текущий пароль:</translation>
    </message>
    <message>
        <source>Failed to change password.</source>
        <translation>Не удалось изменить пароль.</translation>
    </message>
    <message>
        <source>New password must be at least 8 characters</source>
        <translation>Новый пароль должен содержать не менее 8 символов</translation>
    </message>
    <message>
        <source>New password:</source>
        <translation>Новый пароль:</translation>
    </message>
    <message>
        <source>Re-enter password:</source>
        <translation>Повторите пароль:</translation>
    </message>
    <message>
        <source>Re-entered password does not match</source>
        <translation>Повторно введённый пароль не совпадает</translation>
    </message>
    <message>
        <source>The application will log out after changing password.</source>
        <translation>После смены пароля приложение выйдет из учётной записи.</translation>
    </message>
    <message>
        <source>Working, please wait...</source>
        <translation>Выполняется, подождите...</translation>
    </message>
</context>
</TS>
