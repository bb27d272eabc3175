--Controls
ButtonNext="&Next"
ButtonCancel="Cancel"
ButtonDone="Done"

--Fehler
ErrorTitle="Error!"
ErrorMissingLog="The file DEINST.LOG could not be found!\nRemove is not possible!"
ErrorNotAdmin="Please retry the uninstall with administrator rights."

--Abbruch-Messagebox
CancelTitle="Cancel Uninstall?"
CancelInfo="Uninstall will be cancelled. Are you sure?"

--Info
UninstallInfo="This program removes <AN> from your PC."
UninstallDone="<AN> was removed successfully!"
UninstallInfoShort="Remove <AN>"
ProgressInfo="Please be patient."
ProgressDeleteFiles="Deleting files..."
ResultFailed="Uninstall failed."

