#pragma once

#include "model/models.h"
#include "state/checks.h"
#include "state/critical_chain.h"
#include "theme/tokens.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>

namespace tamsel {

class Storage;

// Display flags of the view state; omitted ones stay as they are.
struct ViewFlags {
    std::optional<bool> showDeps;
    std::optional<bool> showRuler;
    std::optional<bool> showPhaseBands;
    std::optional<bool> showRingBg;
    std::optional<bool> showLayerLabels;
};

// The single owner of the open document and of what the screens share about
// it. Every edit is an operation here; each operation notifies once through
// changed(), except where nothing happens.
class AppController : public QObject {
    Q_OBJECT

public:
    static constexpr int kUndoLimit = 200;
    static constexpr int kAutosaveIntervalMs = 5000;
    static constexpr double kMaxCycleMs = 24.0 * 60 * 60 * 1000;

    // A cycle the program can work with: every time divides by it, and rulers
    // and panels print it, so it is positive and at most a day (never NaN).
    static bool acceptsCycle(double ms) { return ms > 0 && ms <= kMaxCycleMs; }
    // A link's offset stays within one turn either way.
    static bool acceptsOffset(double angle) { return angle >= -360 && angle <= 360; }
    static QString offsetRangeText() { return QStringLiteral("偏移角需在 -360° 到 360° 之间"); }

    explicit AppController(Storage &storage, QObject *parent = nullptr);

    const Project &project() const { return _project; }
    Brightness brightness() const { return _brightness; }
    const std::optional<QString> &path() const { return _path; }
    bool dirty() const { return _dirty; }
    QSizeF viewSize() const { return _viewSize; }
    const QString &status() const { return _status; }
    // Whether the status says an edit was refused, to be read as a warning.
    bool statusIsRefusal() const { return !_refusal.isEmpty() && _status == _refusal; }
    const QSet<QString> &criticalIds() const { return _critical.ids; }
    const QSet<QString> &criticalEdges() const { return _critical.edges; }
    const QStringList &criticalOrder() const { return _critical.order; }
    // The chart's findings, found again only after the project changed.
    const Findings &findings() const;
    bool canUndo() const { return !_undo.empty(); }
    bool canRedo() const { return !_redo.empty(); }
    std::optional<QString> selectedId() const { return _project.viewState.selectedId(); }
    const Action *selected() const { return _project.actionById(selectedId()); }
    bool isSelected(const QString &id) const { return _project.viewState.isSelected(id); }

    // Lifecycle.
    void start();
    void _autosave();
    void markCleanOnExit();
    // Holds autosave ticks back, so a snapshot offered for recovery is not
    // overwritten before the user has chosen.
    void setAutosavePaused(bool paused) { _autosavePaused = paused; }
    void setStatus(const QString &text);
    // The status of an edit that was refused and changed nothing.
    void refuse(const QString &text);
    // The canvas stores its logical size on every layout; nobody is notified.
    void setViewSize(QSizeF size) { _viewSize = size; }

    // Selection (no undo step).
    void select(const std::optional<QString> &id, bool toggle = false);
    void selectAll();
    // Exactly these actions, as a finding names them.
    void selectOnly(const QStringList &ids);

    // Document edits.
    void addAction(double angle);
    void deleteAction(const QString &id);
    // Removes these actions and every link naming them, refused when none would
    // remain; whether any went.
    bool removeActions(const QStringList &ids, const QString &status);
    // Copies of the selected actions, 10° later, with the links among them.
    void duplicateSelected();
    // Adds copies of `actions` (copiesFor) and selects them.
    void pasteActions(const QList<Action> &actions);
    void alignPhase();
    void changeLayer(const QString &id, int delta);
    void updateAction(const QString &id, const std::function<Action(const Action &)> &change,
                      const std::optional<QString> &status = std::nullopt);
    void setActionStart(const QString &id, double angle);
    // What a move or a stretch of an action says it did.
    static QString _movedStatus(const QString &id, double start);
    static QString _stretchedStatus(const QString &id, double duration);
    void setActionDuration(const QString &id, double angle);
    bool canPlaceInLane(const QString &id, int lane) const;
    void moveActionLane(const QString &id, int lane);
    // Moves the selected actions together by `delta` degrees, as far as the
    // cycle has room for all of them.
    void moveSelected(double delta);
    // Moves each selected action `steps` lanes on (laneStepped); refused when
    // one would meet an action that stays.
    void moveSelectedLanes(int steps);
    void addDependency(const QString &fromId, const QString &toId, DepType type, double offset);
    void removeDependency(const QString &fromId, const QString &toId);
    // Moves every action that starts before its links allow to where they
    // allow, as one step; loops are left as they are and named in the status.
    void schedule();
    void setStations(const QList<Station> &stations, const QString &status);
    void setPhaseZones(const QList<PhaseZone> &zones, const QString &status);
    void setInterlocks(const QList<Interlock> &interlocks);
    void setUnits(const UnitSettings &units, const std::optional<QString> &status = std::nullopt);
    void setProjectName(const QString &name);
    void setCycleDuration(double ms);

    // A drag is one undo step. While a gesture is open, edits install and
    // notify as usual; when it ends, the project of its start is recorded
    // once if an edit left the project changed (back where it started, the
    // unsaved flag of its start returns too). Cancelling puts back the
    // project, the unsaved flag and the status of its start, and keeps the
    // redo history. Undo and redo wait until it ends; a new or loaded
    // document ends it unrecorded.
    void beginGesture();
    void endGesture();
    void cancelGesture();

    // Whole documents.
    void newProject();
    void loadProject(const Project &project, bool dirty = false, const std::optional<QString> &path = std::nullopt);
    // Whether the previous file was kept as a ".bak". Throws StorageError or
    // EncodeError; the fields stay as they were then.
    bool saveAs(const QString &path);
    // False (and nothing else) when the project has no file yet.
    bool save();
    void undo();
    void redo();

    // How the document is looked at: no undo step, dirty unchanged.
    void setViewFlag(const ViewFlags &flags);
    void setViewMode(ViewMode mode);
    void toggleTheme();
    void zoomBy(double factor);
    void zoomAt(QPointF point, double factor);
    void panBy(double dx, double dy);
    void fitView();
    void resetView();

    static QString _baseName(const QString &path);

signals:
    void changed();

private:
    void _mutate(const Project &next, const std::optional<QString> &status = std::nullopt);
    // Keeps `earlier` as the newest undo step.
    void _record(const Project &earlier);
    void _recomputeCritical();
    // Moves the newest project of `from` in, keeping the current one in `to`.
    void _travel(std::deque<Project> &from, std::deque<Project> &to, const QString &status);
    void _installView(const ViewState &view);
    QString _newActionId(int &n) const;
    void _addCopies(const QList<Action> &copies, const QString &status);
    std::optional<qsizetype> _indexOf(const QString &id) const;

    Storage &_storage;
    Project _project = Project::demo();
    Brightness _brightness = Brightness::light;
    std::optional<QString> _path;
    bool _dirty = true;
    QSizeF _viewSize{0, 0};
    std::deque<Project> _undo;
    std::deque<Project> _redo;
    QTimer *_autosaveTimer = nullptr;
    bool _autosavePaused = false;
    QString _status = QStringLiteral("就绪");
    QString _refusal; // the last refusal said; the status is one while it still reads so
    struct Gesture {
        Project project;
        bool dirty;
        QString status;
        bool edited = false; // an undoable edit happened
    };
    std::optional<Gesture> _gesture;
    CriticalChain _critical;
    mutable std::optional<Findings> _findings;
    mutable Project _findingsOf; // the project _findings were found for
    ActionList _chainOf; // the actions _critical was found for
};

} // namespace tamsel
