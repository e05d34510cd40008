/*
 * A modal file chooser drawn with the application's theme: a path box with an up button, a row of
 * chips for the desktop and each drive, a listing of the current folder, and a file name field.
 * Every change of folder goes through _goTo into _refresh, which lists the folder with
 * std::filesystem, stores folders then matching files in _entries, and rebuilds the rows, the
 * error page and the chips. EntryList turns clicks into row taps: a tap on a folder opens it and a
 * tap on a file fills the name. _confirm resolves the typed name into _chosen before accepting,
 * and pickFile runs the dialog and returns that path.
 */
#include "ui/file_browser.h"

#include "ui/dialogs/message.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace tamsel {

namespace {

#ifdef Q_OS_WIN
const char *const homeVariable = "USERPROFILE";
#else
const char *const homeVariable = "HOME";
#endif

// Makes the path absolute against the working directory, removes "." and ".." parts and doubled
// separators, and uses the platform's separators, so folder paths compare as plain strings;
// "C:/a/../b" becomes "C:\b" on Windows.
QString cleanDir(const QString &path) {
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

// A drive root already ends with the separator.
QString join(const QString &dir, const QString &name) {
    return dir.endsWith(QDir::separator()) ? dir + name : dir + QDir::separator() + name;
}

// The text after the last slash or backslash, whichever comes later; with neither, the whole path.
// "C:\a\b.json" gives "b.json".
QString lastComponent(const QString &path) {
    return path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
}

// An empty path is rejected before QFileInfo sees it.
bool isFolder(const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

// The first candidate that is an existing folder wins, and on Windows the OneDrive desktop is
// tried before the one under home. If none exists there is no value, and the desktop chip then
// does nothing.
std::optional<QString> desktop() {
    const QString home = qEnvironmentVariable(homeVariable);
    QStringList candidates;
#ifdef Q_OS_WIN
    if (const QString oneDrive = qEnvironmentVariable("OneDrive"); !oneDrive.isEmpty())
        candidates << oneDrive + QStringLiteral("\\Desktop");
    if (!home.isEmpty()) candidates << home + QStringLiteral("\\Desktop") << home + QStringLiteral("\\OneDrive\\Desktop");
#else
    if (const QString xdg = qEnvironmentVariable("XDG_DESKTOP_DIR"); !xdg.isEmpty()) candidates << xdg;
    candidates << QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!home.isEmpty()) candidates << home + QStringLiteral("/Desktop");
#endif
    for (const QString &c : candidates)
        if (isFolder(c)) return cleanDir(c);
    return std::nullopt;
}

QStringList drives() {
#ifdef Q_OS_WIN
    QStringList found;
    // Each letter's root is probed, so only the drives that currently answer as folders get a
    // chip.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (const QString root = QLatin1Char(letter) + QStringLiteral(":\\"); isFolder(root)) found << root;
    return found;
#else
    return {QStringLiteral("/")};
#endif
}

// error is set only when the listing failed, and then both lists are empty.
struct Listing {
    QStringList folders, files;
    std::optional<QString> error;
};

// std::filesystem rather than QDir: a failed listing must say why.
Listing listFolder(const QString &dir, const QString &ending) {
    namespace fs = std::filesystem;
    // The folder path goes through UTF-8 into a u8string path, so non-ASCII names reach the file
    // system whatever the local code page is; each entry's name comes back the same way.
    const QByteArray utf8 = dir.toUtf8();
    const fs::path root(std::u8string(reinterpret_cast<const char8_t *>(utf8.constData()), utf8.size()));
    Listing out;
    std::error_code ec;
    // Iteration stops at the first error; ec then carries the reason, and the partial lists are
    // thrown away below.
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const std::u8string name = it->path().filename().u8string();
        const QString path = join(dir, QString::fromUtf8(reinterpret_cast<const char *>(name.data()), name.size()));
        // An entry whose type cannot be read counts as not a folder, so it is listed only if its
        // name has the ending.
        std::error_code typeError;
        if (it->is_directory(typeError)) out.folders << path;
        else if (path.toLower().endsWith(ending)) out.files << path;
    }
    if (ec) return {.error = QStringLiteral("无法读取目录：") + QString::fromLocal8Bit(ec.message())};
    // The order is case-insensitive on the full path. Since every entry shares the folder prefix,
    // this orders them by name, so "b" comes before "C".
    const auto byLowerPath = [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); };
    std::sort(out.folders.begin(), out.folders.end(), byLowerPath);
    std::sort(out.files.begin(), out.files.end(), byLowerPath);
    return out;
}

// The dialog's base sheet plus rules for the path box, the chips (the tool buttons), the list and
// the two error labels. %1 to %8 are filled from the current theme tokens in the order of the arg
// call.
QString browserStyleSheet() {
    const Tokens &t = tok();
    return dialogStyleSheet() +
           QStringLiteral(
               "QFrame#pathBox { background: %1; border: 1px solid %2; border-radius: 8px; }"
               "QScrollArea#chips, QWidget#chipRow { background: transparent; border: none; }"
               "QToolButton { background: %1; color: %3; border: 1px solid %2; border-radius: 15px;"
               " padding: 0 12px; min-height: 28px; }"
               "QToolButton:hover { border-color: %4; color: %5; }"
               "QToolButton:pressed { background: %6; }"
               "QListWidget { background: %7; border: 1px solid %2; border-radius: 10px; padding: 4px; outline: none; }"
               "QListWidget::item { color: %5; border-radius: 6px; padding: 0 6px; min-height: 30px; }"
               "QListWidget::item:hover { background: %1; }"
               "QListWidget::item:selected { background: %6; color: %5; }"
               "QLabel#browserError, QLabel#nameError { color: %8; }"
               "QLineEdit { min-height: 22px; }")
               .arg(hexColor(t.surfaceAlt), hexColor(t.line), hexColor(t.textSoft), hexColor(t.accent),
                    hexColor(t.text), hexColor(t.selectionBg), hexColor(t.surface), hexColor(t.danger));
}

} // namespace

// The full path of the folder shown, shortened in the middle when it does not fit.
class PathBox : public QFrame {
public:
    PathBox() { setObjectName(QStringLiteral("pathBox")); }
    void setPath(const QString &path) {
        _path = path;
        // A tooltip reads markup; a folder's name is only ever text.
        setToolTip(Qt::convertFromPlainText(path, Qt::WhiteSpaceNoWrap));
        update();
    }

protected:
    // The text is inset 10 pixels on each side and elided in the middle to that width, so both the
    // start and the end of the path stay visible.
    void paintEvent(QPaintEvent *event) override {
        QFrame::paintEvent(event);
        QPainter p(this);
        p.setPen(color(tok().textSoft));
        const QRect r = contentsRect().adjusted(10, 0, -10, 0);
        p.drawText(r, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(_path, Qt::ElideMiddle, r.width()));
    }

private:
    QString _path;
};

// Rows act on a single click. A double click also confirms a file; on a folder its
// first click has already opened the folder, so the rest of it is dropped instead of
// acting on whatever row now lies under the pointer.
class EntryList : public QListWidget {
public:
    // Both callbacks are called without a check, so they must be set before the list takes clicks;
    // the dialog's constructor sets them.
    std::function<void(int)> tapped, doubleTapped;

    // Called after each new listing, so a double click whose first half opened a folder cannot
    // confirm a row of the new listing.
    void forgetTap() { _lastTap = -1; }

protected:
    void mousePressEvent(QMouseEvent *event) override {
        _pressed = rowAt(event);
        _dropRelease = false;
        QListWidget::mousePressEvent(event);
    }
    // A tap is a left-button release over the same row that was pressed. A press or release on
    // empty space, or across two rows, does nothing.
    void mouseReleaseEvent(QMouseEvent *event) override {
        QListWidget::mouseReleaseEvent(event);
        const int row = rowAt(event);
        if (_dropRelease || event->button() != Qt::LeftButton || row < 0 || row != _pressed) return;
        _lastTap = row;
        tapped(row);
    }
    // Qt sends press, release, double click, release. For a file, the first release taps and
    // records the row, the double click confirms it, and _dropRelease swallows the last release.
    // For a folder, the first release opens it and _refresh calls forgetTap, so _lastTap is -1 and
    // nothing is confirmed. The base handler is never called.
    void mouseDoubleClickEvent(QMouseEvent *event) override {
        const int row = rowAt(event);
        if (event->button() == Qt::LeftButton && row >= 0 && row == _lastTap) doubleTapped(row);
        _dropRelease = true;
    }

private:
    int rowAt(const QMouseEvent *event) const { return indexAt(event->position().toPoint()).row(); }

    // -1 means no row; indexAt gives row -1 for a point below the last row.
    int _pressed = -1, _lastTap = -1;
    bool _dropRelease = false;
};

// The title is "另存为 " or "打开 " followed by the suffix. The widgets are built top to bottom, then
// the start folder and name are worked out, and the first listing is made.
FileBrowserDialog::FileBrowserDialog(QWidget *parent, const std::optional<QString> &initialPath, bool save,
                                     const QString &suffix)
    : DialogFrame(parent, (save ? QStringLiteral("另存为 ") : QStringLiteral("打开 ")) + suffix), _suffix(suffix),
      _path(new PathBox), _chips(new QHBoxLayout), _listing(new QStackedWidget), _list(new EntryList),
      _errorLabel(new QLabel), _name(new QLineEdit), _nameError(new QLabel) {
    auto *content = new QWidget;
    content->setStyleSheet(browserStyleSheet());
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(0);

    auto *heading = new QLabel(windowTitle());
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setFont(appFont(18, 600));
    layout->addWidget(heading);
    layout->addSpacing(14);

    auto *pathRow = new QHBoxLayout;
    pathRow->setSpacing(8);
    _path->setFont(appFont(12));
    _path->setFixedHeight(34);
    pathRow->addWidget(_path, 1);
    QPushButton *up = dialogButton(QStringLiteral("上一级"), ButtonKind::tonal);
    up->setIcon(icon(QStringLiteral("arrow_upward"), color(tok().accent), 18));
    // At a root, the parent path cleans to the same string, so the button leaves the folder as it
    // is.
    connect(up, &QPushButton::clicked, this, [this] {
        const QString parentDir = cleanDir(QFileInfo(_dir).path());
        if (parentDir != _dir) _goTo(parentDir);
    });
    pathRow->addWidget(up);
    layout->addLayout(pathRow);
    layout->addSpacing(10);

    auto *chipScroll = new QScrollArea;
    chipScroll->setObjectName(QStringLiteral("chips"));
    // The chips scroll only sideways, inside a fixed 42-pixel strip, when the drives do not all
    // fit.
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setFixedHeight(42);
    auto *chipRow = new QWidget;
    chipRow->setObjectName(QStringLiteral("chipRow"));
    chipRow->setLayout(_chips);
    _chips->setContentsMargins(0, 0, 0, 0);
    _chips->setSpacing(8);
    chipScroll->setWidget(chipRow);
    layout->addWidget(chipScroll);
    layout->addSpacing(6);

    _list->setFont(appFont(13));
    _list->setIconSize(QSize(20, 20));
    _list->setUniformItemSizes(true);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->tapped = [this](int row) { _tapped(row); };
    // Only file rows, those from _folderCount on, confirm on a double click.
    _list->doubleTapped = [this](int row) {
        if (row >= _folderCount) _confirm();
    };
    // Failure texts may quote names from the disk: never read them as markup.
    _errorLabel->setObjectName(QStringLiteral("browserError"));
    _errorLabel->setTextFormat(Qt::PlainText);
    _errorLabel->setFont(appFont(13));
    _errorLabel->setAlignment(Qt::AlignCenter);
    _errorLabel->setWordWrap(true);
    // Page 0 is the list and page 1 the error text; _refresh picks one for each listing.
    _listing->addWidget(_list);
    _listing->addWidget(_errorLabel);
    layout->addWidget(_listing, 1);
    layout->addSpacing(14);

    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(12);
    auto *nameLabel = new QLabel(QStringLiteral("文件名"));
    nameLabel->setFont(appFont(13));
    nameRow->addWidget(nameLabel);
    _name->setFont(appFont(13));
    nameRow->addWidget(_name, 1);
    layout->addLayout(nameRow);
    _nameError->setObjectName(QStringLiteral("nameError"));
    _nameError->setTextFormat(Qt::PlainText);
    _nameError->setFont(appFont(12));
    _nameError->setAlignment(Qt::AlignRight);
    _nameError->hide();
    // Any edit of the name hides an earlier "folder does not exist" message.
    connect(_name, &QLineEdit::textChanged, _nameError, &QWidget::hide);
    layout->addSpacing(6);
    layout->addWidget(_nameError);
    layout->addSpacing(12);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    QPushButton *cancel = dialogButton(QStringLiteral("取消"), ButtonKind::text);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    QPushButton *ok = dialogButton(save ? QStringLiteral("保存") : QStringLiteral("打开"), ButtonKind::filled);
    connect(ok, &QPushButton::clicked, this, [this] { _confirm(); });
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    setBody(scaledDialogBox(parent, content, 760, 560));
    setDefaultButton(ok);
    setInitialFocus(_name);

    // The start folder falls back from the given path to the home variable to the working
    // directory. A file path starts in its own folder, and a path that is neither a file nor a
    // folder starts in the working directory. For example, "D:\p\a.tamsel.json" starts in "D:\p"
    // with the name "a.tamsel.json".
    QString start = initialPath.value_or(QString());
    if (start.isEmpty()) start = qEnvironmentVariable(homeVariable);
    if (start.isEmpty()) start = QDir::currentPath();
    if (QFileInfo(start).isFile()) start = QFileInfo(start).absolutePath();
    _dir = cleanDir(isFolder(start) ? start : QDir::currentPath());
    const QString initialName = initialPath.value_or(QString());
    // Without a given path, the name is the default one plus the suffix, for example
    // "节拍方案.tamsel.json".
    _name->setText(initialName.isEmpty() ? QStringLiteral("节拍方案") + _suffix : lastComponent(initialName));
    _refresh();
}

void FileBrowserDialog::_goTo(const QString &dir) {
    _dir = dir;
    _refresh();
}

// _entries, _folderCount and _error are replaced together, so list row numbers index _entries,
// with the folders before _folderCount.
void FileBrowserDialog::_refresh() {
    const Listing listing = listFolder(_dir, _ending());
    _entries = listing.folders + listing.files;
    _folderCount = int(listing.folders.size());
    _error = listing.error;

    _list->clear();
    const QIcon folderIcon = icon(QStringLiteral("folder"), color(tok().accent), 20);
    const QIcon fileIcon = icon(QStringLiteral("description"), color(tok().muted), 20);
    for (int i = 0; i < _entries.size(); ++i)
        _list->addItem(new QListWidgetItem(i < _folderCount ? folderIcon : fileIcon, lastComponent(_entries[i])));
    // A new listing starts at its first entry, wherever the last one was scrolled to.
    _list->scrollToTop();
    _list->forgetTap();
    _errorLabel->setText(_error.value_or(QString()));
    // A failed listing shows its message in place of the list, and the list behind it is left
    // empty.
    _listing->setCurrentWidget(_error ? static_cast<QWidget *>(_errorLabel) : _list);
    _path->setPath(_dir);

    // Drives come and go, so the chips are rebuilt with the listing. A chip may be
    // the one whose click got us here, hence deleteLater.
    while (QLayoutItem *item = _chips->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Each chip's click runs its own go callback with this dialog as context, so the connection
    // ends when the dialog is destroyed.
    const auto addChip = [this](const QString &text, const QIcon &chipIcon, std::function<void()> go) {
        auto *chip = new QToolButton;
        chip->setText(text);
        chip->setIcon(chipIcon);
        chip->setIconSize(QSize(16, 16));
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setFont(appFont(12, 500));
        chip->setCursor(Qt::PointingHandCursor);
        connect(chip, &QToolButton::clicked, this, std::move(go));
        _chips->addWidget(chip);
    };
    addChip(QStringLiteral("桌面"), icon(QStringLiteral("desktop_windows"), color(tok().accent), 16), [this] {
        if (const auto d = desktop()) _goTo(*d);
    });
    // Drive chips carry no icon, and each one captures its root path by value.
    for (const QString &drive : drives()) addChip(drive, QIcon(), [this, drive] { _goTo(drive); });
    _chips->addStretch();
}

// row indexes _entries, which matches the list rows because both come from the same _refresh.
void FileBrowserDialog::_tapped(int row) {
    if (row < _folderCount) _goTo(_entries[row]);
    else _name->setText(lastComponent(_entries[row]));
}

void FileBrowserDialog::_confirm() {
    // An empty or blank name does nothing and shows no message.
    QString name = _name->text().trimmed();
    if (name.isEmpty()) return;
    // Only the last ending is checked. With ".tamsel.json", "plan" becomes "plan.tamsel.json", but
    // "plan.json" stays as typed.
    if (!name.toLower().endsWith(_ending())) name += _suffix;
    // A name holding a path is that path, absolute or from the folder shown. Its
    // folder must be there already: a mistyped path must not grow folders.
    const QFileInfo target(QDir(_dir).absoluteFilePath(QDir::fromNativeSeparators(name)));
    if (!isFolder(target.absolutePath())) {
        _nameError->setText(QStringLiteral("文件夹不存在"));
        _nameError->show();
        return;
    }
    // The folder part is cleaned to native form and the file name joined back. For example,
    // "sub/a.json" typed in "D:\p" gives "D:\p\sub\a.json" when sub exists.
    _chosen = join(cleanDir(target.absolutePath()), target.fileName());
    accept();
}

std::optional<QString> pickFile(QWidget *parent, const std::optional<QString> &initialPath, bool save,
                                const QString &suffix) {
    // The dialog lives on the stack for the modal run. chosenPath is read after exec while the
    // dialog still exists, and it holds a value only after _confirm has accepted.
    FileBrowserDialog dialog(parent, initialPath, save, suffix);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.chosenPath();
}

} // namespace tamsel
