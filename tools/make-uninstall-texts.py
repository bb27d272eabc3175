#!/usr/bin/env python3
"""Writes the uninstaller's text scripts (Lua chunks of string assignments) in code page
1252 with CR LF line ends: resources/uninstall/texte_de.lua and texte_eng.lua."""
import os
import sys

GROUPS_DE = [
    ("--Controls", [
        ("ButtonNext", "&Weiter"),
        ("ButtonCancel", "A&bbruch"),
        ("ButtonDone", "Fertig"),
    ]),
    ("--Fehler", [
        ("ErrorTitle", "Fehler!"),
        ("ErrorMissingLog", "Die Datei DEINST.LOG wurde nicht gefunden!\\n"
                            "Die Deinstallation kann nicht ordnungsgemäß ausgeführt werden!"),
        ("ErrorNotAdmin", "Bitte wiederholen Sie die Deinstallation mit Administratorrechten."),
    ]),
    ("--Abbruch-Messagebox", [
        ("CancelTitle", "Setup abbrechen?"),
        ("CancelInfo", "Die Deinstallation wird abgebrochen. Sind Sie sicher?"),
    ]),
    ("--Info", [
        ("UninstallInfo", "Dieses Programm entfernt <AN> von Ihrem Rechner."),
        ("UninstallInfoShort", "<AN> entfernen"),
        ("UninstallDone", "<AN> wurde erfolgreich entfernt!"),
        ("ProgressInfo", "Bitte haben Sie etwas Geduld."),
        ("ProgressDeleteFiles", "Lösche Dateien..."),
        ("ResultFailed", "Die Deinstallation ist fehlgeschlagen."),
    ]),
]

GROUPS_ENG = [
    ("--Controls", [
        ("ButtonNext", "&Next"),
        ("ButtonCancel", "Cancel"),
        ("ButtonDone", "Done"),
    ]),
    ("--Fehler", [
        ("ErrorTitle", "Error!"),
        ("ErrorMissingLog", "The file DEINST.LOG could not be found!\\nRemove is not possible!"),
        ("ErrorNotAdmin", "Please retry the uninstall with administrator rights."),
    ]),
    ("--Abbruch-Messagebox", [
        ("CancelTitle", "Cancel Uninstall?"),
        ("CancelInfo", "Uninstall will be cancelled. Are you sure?"),
    ]),
    ("--Info", [
        ("UninstallInfo", "This program removes <AN> from your PC."),
        ("UninstallDone", "<AN> was removed successfully!"),
        ("UninstallInfoShort", "Remove <AN>"),
        ("ProgressInfo", "Please be patient."),
        ("ProgressDeleteFiles", "Deleting files..."),
        ("ResultFailed", "Uninstall failed."),
    ]),
]


def render(groups):
    lines = []
    for comment, entries in groups:
        lines.append(comment)
        for key, text in entries:
            assert '"' not in text
            lines.append('%s="%s"' % (key, text))
        lines.append("")
    return ("\r\n".join(lines) + "\r\n").encode("cp1252")


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "uninstall")
    os.makedirs(root, exist_ok=True)
    for name, groups in (("texte_de.lua", GROUPS_DE), ("texte_eng.lua", GROUPS_ENG)):
        with open(os.path.join(root, name), "wb") as out:
            out.write(render(groups))
    return 0


if __name__ == "__main__":
    sys.exit(main())
