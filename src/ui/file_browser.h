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

// What a file browser is opened for.
struct BrowseFor {
    QString title;
    bool save = true;
    QString folder; // where it opens (a file's folder, for a file); home when empty or gone
    QString name;   // the file name it offers
    QString listed = QStringLiteral(".json"); // the files listed end so, in lower case
    bool project = true; // a name that does not end in ".json" gets ".tamsel.json"
};
// The browser of a project file, starting from the project's path.
BrowseFor projectBrowse(const std::optional<QString> &initialPath, bool save);

// The program's own dialog for choosing a path: a folder listing with folders
// and the files it is for, and a file name field. It only chooses; it never
// reads or writes the file.
class FileBrowserDialog : public DialogFrame {
public:
    FileBrowserDialog(QWidget *parent, const std::optional<QString> &initialPath, bool save)
        : FileBrowserDialog(parent, projectBrowse(initialPath, save)) {}
    FileBrowserDialog(QWidget *parent, const BrowseFor &what);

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

    QString _listed;
    bool _project;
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
std::optional<QString> pickFile(QWidget *parent, const std::optional<QString> &initialPath, bool save);
std::optional<QString> pickFile(QWidget *parent, const BrowseFor &what);

} // namespace tamsel
