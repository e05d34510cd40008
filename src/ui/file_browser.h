#pragma once

#include "ui/dialogs/dialog_frame.h"

#include <QStringList>

#include <optional>

class QLabel;
class QLineEdit;
class QHBoxLayout;
class QStackedWidget;

namespace tamsel {

class EntryList;
class PathBox;

// The program's own dialog for choosing a project path: a folder listing with
// folders and JSON files, and a file name field. It only chooses; it never reads
// or writes the file. With another `suffix` (".csv") it lists and chooses those
// files instead; a typed name without the suffix's last ending gets the suffix.
class FileBrowserDialog : public DialogFrame {
public:
    FileBrowserDialog(QWidget *parent, const std::optional<QString> &initialPath, bool save,
                      const QString &suffix = QStringLiteral(".tamsel.json"));

    // The folder shown, its listing (full paths) and the last listing failure.
    const QString &dir() const { return _dir; }
    const QStringList &entries() const { return _entries; }
    const std::optional<QString> &error() const { return _error; }
    // The path the dialog was confirmed with.
    const std::optional<QString> &chosenPath() const { return _chosen; }

private:
    void _goTo(const QString &dir);
    void _refresh();
    void _tapped(int row);
    void _confirm();
    // What listed and chosen names end with: ".json" of ".tamsel.json".
    QString _ending() const { return _suffix.mid(_suffix.lastIndexOf(u'.')); }

    QString _suffix;
    QString _dir;
    QStringList _entries;
    int _folderCount = 0; // the first entries are folders
    std::optional<QString> _error;
    std::optional<QString> _chosen;

    PathBox *_path;
    QHBoxLayout *_chips;
    QStackedWidget *_listing;
    EntryList *_list;
    QLabel *_errorLabel;
    QLineEdit *_name;
    QLabel *_nameError;
};

// The in-application file browser; the chosen full path, or none when cancelled.
std::optional<QString> pickFile(QWidget *parent, const std::optional<QString> &initialPath, bool save,
                                const QString &suffix = QStringLiteral(".tamsel.json"));

} // namespace tamsel
