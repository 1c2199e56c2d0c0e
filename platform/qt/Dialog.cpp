/*
 * Implements the dialog base and the handle other threads use to reach it. A WindowHandle shares a
 * mutex-guarded Block with its dialog. PostMessage queues a MessageEvent to the dialog, and
 * event() hands it to OnMessage on the dialog's thread. Create builds each template control
 * through the virtual CreateControl, places it in pixels, connects buttons to OnCommand and list
 * views to OnListDoubleClick, then runs OnInitDialog and fixes the size. DoModal chains Create,
 * exec and DestroyWindow. DestroyWindow and the destructor clear the block's target, so any later
 * post returns false.
 */
#include "platform/qt/Dialog.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

#include "platform/qt/ControlFactory.h"
#include "platform/qt/ListView.h"
#include "platform/qt/Resources.h"

namespace platform {

namespace {

// A posted window message, carried as a queued event.
class MessageEvent : public QEvent {
public:
    // The type is registered on the first call only, in a function-local static, so every
    // MessageEvent and the check in event() agree on one value.
    static QEvent::Type kind() {
        static const auto t = static_cast<QEvent::Type>(QEvent::registerEventType());
        return t;
    }
    MessageEvent(uint32_t m, uint64_t w, int64_t l)
        : QEvent(kind()), message(m), wParam(w), lParam(l) {}
    const uint32_t message;
    const uint64_t wParam;
    const int64_t lParam;
};

}  // namespace

// A default-constructed handle has no block and fails at once, without locking.
bool WindowHandle::PostMessage(uint32_t message, uint64_t wParam, int64_t lParam) const {
    if (!m_block) {
        return false;
    }
    // Held while posting, so the dialog can't be destroyed between the check and the
    // post; postEvent never waits for the window's thread.
    std::lock_guard<std::mutex> lock(m_block->mutex);
    if (!m_block->target) {
        return false;
    }
    // Qt's queue takes ownership of the heap event and delivers it on the thread of the target.
    QCoreApplication::postEvent(m_block->target, new MessageEvent(message, wParam, lParam));
    return true;
}

bool WindowHandle::IsWindow() const {
    if (!m_block) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_block->mutex);
    return m_block->target != nullptr;
}

// An unknown template id still gives a dialog, but m_haveTemplate stays false, so Create later
// returns false.
CDialogBase::CDialogBase(const Resources& resources, int templateId, QWidget* parent)
    : QDialog(parent), m_resources(resources) {
    if (auto t = m_resources.dialogTemplate(templateId)) {
        m_template = std::move(*t);
        m_haveTemplate = true;
    }
    // Each dialog owns a fresh block. Handles copied out by Handle() share it, so they can outlive
    // the dialog and then find target null.
    m_handle.m_block = std::make_shared<WindowHandle::Block>();
    m_handle.m_block->target = this;
}

CDialogBase::CDialogBase(DialogTemplate tmpl, QWidget* parent, Resources resources)
    : QDialog(parent),
      m_resources(std::move(resources)),
      m_template(std::move(tmpl)),
      m_haveTemplate(true) {
    m_handle.m_block = std::make_shared<WindowHandle::Block>();
    m_handle.m_block->target = this;
}

// Clearing the target here, under the mutex, means no post that starts after this point reaches
// the dialog.
CDialogBase::~CDialogBase() {
    detachHandle();
}

void CDialogBase::detachHandle() {
    std::lock_guard<std::mutex> lock(m_handle.m_block->mutex);
    m_handle.m_block->target = nullptr;
}

// Repeat calls return true without building again, so DoModal after an explicit Create is allowed.
bool CDialogBase::Create() {
    if (m_created) {
        return true;
    }
    if (!m_haveTemplate) {
        return false;
    }
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QString::fromStdString(m_template.title));
    QFont font;
    // The second family is used where the template's face is not installed.
    font.setFamilies({QString::fromStdString(m_template.fontFace), QStringLiteral("NanumGothic")});
    font.setPointSize(m_template.fontPoints);
    setFont(font);
    // Template units become pixels at 7/4 with rounding; for example, 100 units give (700 + 2) / 4
    // = 175 pixels.
    resize(dialogUnitsToPixels(m_template.width), dialogUnitsToPixels(m_template.height));

    std::vector<QWidget*> order;
    for (const ControlSpec& desc : m_template.controls) {
        // One unknown kind fails the whole Create, and m_created stays false.
        QWidget* w = CreateControl(desc);
        if (!w) {
            return false;
        }
        w->setGeometry(dialogUnitsToPixels(desc.x), dialogUnitsToPixels(desc.y),
                       dialogUnitsToPixels(desc.width), dialogUnitsToPixels(desc.height));
        if (desc.kind == "bitmap") {
            // A bitmap static takes the size of its bitmap.
            const QPixmap pm = m_resources.bitmap(QString::fromStdString(desc.text).toInt());
            // When the widget is not a QLabel or the bitmap is missing, the template geometry set
            // above stays.
            if (auto* label = qobject_cast<QLabel*>(w); label && !pm.isNull()) {
                label->setPixmap(pm);
                label->resize(pm.size());
            }
        } else if (desc.kind == "icon") {
            const QIcon icon = m_resources.icon(QString::fromStdString(desc.text).toInt());
            // Icons are always drawn at 32 x 32, whatever size the template gives.
            if (auto* label = qobject_cast<QLabel*>(w); label && !icon.isNull()) {
                label->setPixmap(icon.pixmap(32, 32));
                label->resize(32, 32);
            }
        }
        // Controls are hidden unless the style word "visible" is present.
        w->setVisible(desc.has("visible"));
        const int id = desc.id;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            // The id is captured by value, so each click reports the template id; ids 1 and 2 go
            // on to OnOK and OnCancel.
            connect(b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        }
        if (auto* l = qobject_cast<CListView*>(w)) {
            connect(l, &CListView::rowDoubleClicked, this,
                    [this, id](int row) { OnListDoubleClick(id, row); });
        }
        // A duplicate id replaces the earlier map entry, so GetDlgItem finds only the last, while
        // both stay in the raise and tab order.
        m_controls[id] = w;
        order.push_back(w);
    }
    // The first control of a template is the topmost, as on the system it was made for.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        (*it)->raise();
    }
    // Tab order follows the template.
    for (size_t i = 1; i < order.size(); ++i) {
        // The chain is pairwise; for example, controls A, B, C give A to B, then B to C.
        setTabOrder(order[i - 1], order[i]);
    }
    m_created = true;
    // m_created is already true here, so a Create called from OnInitDialog returns at once.
    const bool focusFirst = OnInitDialog();
    // A dialog frame is fixed: the size the initialisation left is the size for good, so
    // no unpainted area can ever show beside the dialog's picture.
    setFixedSize(size());
    if (focusFirst) {
        // isVisibleTo is used because the dialog itself is not shown yet; focus goes to the first
        // visible control that takes focus, in template order.
        for (QWidget* w : order) {
            if (w->isVisibleTo(this) && w->focusPolicy() != Qt::NoFocus) {
                w->setFocus();
                break;
            }
        }
    }
    return true;
}

int CDialogBase::DoModal() {
    if (!Create()) {
        return -1;
    }
    // exec runs a nested event loop until done() is called with the result.
    const int r = exec();
    DestroyWindow();
    return r;
}

void CDialogBase::EndDialog(int result) {
    done(result);
}

void CDialogBase::DestroyWindow() {
    if (m_destroyed) {
        return;
    }
    // After the first call, the dialog is hidden and its handles fail, but the widget and its
    // controls still exist.
    m_destroyed = true;
    hide();
    detachHandle();
}

QWidget* CDialogBase::GetDlgItem(int id) const {
    const auto it = m_controls.find(id);
    // The QPointer reads as null once a control has been deleted elsewhere.
    return it == m_controls.end() ? nullptr : it->second.data();
}

// Only line edits, buttons and labels carry text here; any other kind, or an unknown id, yields an
// empty string.
QString CDialogBase::GetDlgItemText(int id) const {
    QWidget* w = GetDlgItem(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        return e->text();
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        return b->text();
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        return l->text();
    }
    return {};
}

// Other kinds and unknown ids are left unchanged, without any report.
void CDialogBase::SetDlgItemText(int id, const QString& text) {
    QWidget* w = GetDlgItem(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(text);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
    }
}

void CDialogBase::ShowControl(int id, bool show) {
    if (QWidget* w = GetDlgItem(id)) {
        w->setVisible(show);
    }
}

void CDialogBase::MoveControl(int id, const QPoint& clientPos) {
    if (QWidget* w = GetDlgItem(id)) {
        w->move(clientPos);
    }
}

int CDialogBase::ControlOuterWidth(int id) const {
    QWidget* w = GetDlgItem(id);
    // frameGeometry includes the widget's frame; an unknown id gives 0.
    return w ? w->frameGeometry().width() : 0;
}

void CDialogBase::FocusControl(int id) {
    if (QWidget* w = GetDlgItem(id)) {
        w->setFocus();
    }
}

QWidget* CDialogBase::CreateControl(const ControlSpec& desc) {
    return createStandardControl(desc, this);
}

void CDialogBase::OnMessage(uint32_t, uint64_t, int64_t) {}

void CDialogBase::OnCommand(int id) {
    // Ids 1 and 2 are OK and Cancel; every other id is ignored unless a derived dialog overrides
    // this.
    if (id == 1) {
        OnOK();
    } else if (id == 2) {
        OnCancel();
    }
}

void CDialogBase::OnListDoubleClick(int, int) {}

bool CDialogBase::event(QEvent* e) {
    // Posted messages are consumed here; every other event goes on to QDialog.
    if (e->type() == MessageEvent::kind()) {
        const auto* m = static_cast<MessageEvent*>(e);
        OnMessage(m->message, m->wParam, m->lParam);
        return true;
    }
    return QDialog::event(e);
}

// Routing QDialog's accept and reject through OnCommand means Escape and the close box, which call
// reject, reach the same override as the buttons.
void CDialogBase::accept() {
    OnCommand(1);
}

void CDialogBase::reject() {
    OnCommand(2);
}

}  // namespace platform
