--Controls
ButtonNext="&Weiter"
ButtonCancel="A&bbruch"
ButtonDone="Fertig"

--Fehler
ErrorTitle="Fehler!"
ErrorMissingLog="Die Datei DEINST.LOG wurde nicht gefunden!\nDie Deinstallation kann nicht ordnungsgemäß ausgeführt werden!"
ErrorNotAdmin="Bitte wiederholen Sie die Deinstallation mit Administratorrechten."

--Abbruch-Messagebox
CancelTitle="Setup abbrechen?"
CancelInfo="Die Deinstallation wird abgebrochen. Sind Sie sicher?"

--Info
UninstallInfo="Dieses Programm entfernt <AN> von Ihrem Rechner."
UninstallInfoShort="<AN> entfernen"
UninstallDone="<AN> wurde erfolgreich entfernt!"
ProgressInfo="Bitte haben Sie etwas Geduld."
ProgressDeleteFiles="Lösche Dateien..."
ResultFailed="Die Deinstallation ist fehlgeschlagen."

