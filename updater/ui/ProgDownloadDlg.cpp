/*
 * Runs the download progress window and keeps track of the application's main window, so that
 * message boxes get an owner that can be answered. Open disables the owner, builds the controls on
 * first use (later opens only reset the bar and title) and shows the window centred over its
 * owner. The setters then update the labels and the bar. DestroyWindow hides the window and
 * enables the owner again, and the same object can be opened again for the next file.
 * g_progressWindow points at the dialog only between Open and DestroyWindow, and MessageBoxParent
 * reads it.
 */
#include "updater/ui/ProgDownloadDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QWindow>

#include "updater/core/FormatNumber.h"
#include "updater/ui/UpdriftResources.h"

namespace updater {

namespace {
QPointer<QWidget> g_mainWindow;
QPointer<QWidget> g_progressWindow;  // while a progress window is open

constexpr int kStatusId = 1001;
constexpr int kProgressId = 1003;
constexpr int kPercentId = 1004;
constexpr int kBytesId = 1005;

}  // namespace

void SetAppMainWindow(QWidget* window) {
    g_mainWindow = window;
}

QWidget* AppMainWindow() {
    return g_mainWindow;
}

QWidget* MessageBoxParent() {
    // Only a visible progress window counts; a hidden but still registered one falls through to
    // the main window.
    if (g_progressWindow != nullptr && g_progressWindow->isVisible()) {
        return g_progressWindow;
    }
    QWidget* main = AppMainWindow();
    return main != nullptr && main->isEnabled() ? main : nullptr;
}

CProgDownloadDlg::CProgDownloadDlg(unsigned captionId)
    : CDialogBase(UpdriftResources(), 103, nullptr),
      m_nCaptionId(captionId != 0 ? captionId : 106) {}

CProgDownloadDlg::~CProgDownloadDlg() {
    if (m_open) {
        DestroyWindow();
    }
}

bool CProgDownloadDlg::Open(QWidget* parent) {
    if (m_open) {
        return true;
    }
    m_pParentWnd = parent != nullptr ? parent->window() : AppMainWindow();
    // The owner is disabled only if it was enabled, and the flag records that. EnableOwnerAgain
    // therefore never enables a window that something else had disabled.
    if (m_pParentWnd != nullptr && m_pParentWnd->isEnabled()) {
        m_pParentWnd->setEnabled(false);
        m_bOwnerDisabled = true;
    }
    if (!m_built) {
        if (!Create()) {  // builds the controls and runs OnInitDialog
            // A failed build must not leave the owner disabled with no window on screen.
            EnableOwnerAgain();
            return false;
        }
        // A caption bar with a close box: closing cancels the downloads.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
        setFixedSize(size());
    } else {
        // On a reopen the controls already exist, so only the bar's range and the caption are set
        // again.
        OnInitDialog();
    }
    // Owned by the owner as window managers understand it: a transient window stays
    // above the one it is transient for, and a modal owner does not block it.
    winId();
    if (m_pParentWnd != nullptr) {
        m_pParentWnd->winId();
        windowHandle()->setTransientParent(m_pParentWnd->windowHandle());
        // Places the dialog's centre on the owner frame's centre.
        move(m_pParentWnd->frameGeometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
    m_open = true;
    g_progressWindow = this;
    return true;
}

void CProgDownloadDlg::SetProgressBusy() {
    if (auto* bar = Item<QProgressBar>(kProgressId)) {
        bar->setRange(0, 0);
    }
    SetDlgItemText(kPercentId, QString());
}

bool CProgDownloadDlg::OnInitDialog() {
    if (!m_built) {
        m_built = true;
        for (const int id : {kStatusId, kBytesId, kPercentId}) {
            if (auto* label = Item<QLabel>(id)) {
                label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            }
        }
        // The percentage label is narrow in the template; let "100%" show whole.
        if (auto* percent = Item<QLabel>(kPercentId)) {
            percent->setMinimumWidth(percent->width());
        }
    }
    if (auto* bar = Item<QProgressBar>(kProgressId)) {
        bar->setRange(static_cast<int>(m_nRangeLow & 0xFFFF),
                      static_cast<int>(m_nRangeHigh & 0xFFFF));
        bar->setValue(static_cast<int>(m_nRangeLow & 0xFFFF));
    }
    setWindowTitle(LoadResString(static_cast<int>(m_nCaptionId)));
    return true;
}

void CProgDownloadDlg::SetStatusText(const QString& text) {
    SetDlgItemText(kStatusId, text);
}

void CProgDownloadDlg::SetBytesText(const QString& text) {
    SetDlgItemText(kBytesId, text);
}

void CProgDownloadDlg::SetProgressRange(int64_t low, int64_t high) {
    m_nRangeLow = low;
    m_nRangeHigh = high;
    if (auto* bar = Item<QProgressBar>(kProgressId)) {
        bar->setRange(0, 100);
    }
}

void CProgDownloadDlg::SetProgressStep(int step) {
    m_nStep = step;
}

int CProgDownloadDlg::SetProgressPos(int64_t pos) {
    // Handles waiting events before each update. A download loop on the window thread still
    // repaints, and a close request is acted on, so the cancel handler can run inside this call.
    PumpWaitingMessages();
    auto* bar = Item<QProgressBar>(kProgressId);
    const int previous = bar != nullptr ? bar->value() : 0;
    if (bar != nullptr) {
        // A negative percentage (a position below the range) shows an empty bar.
        bar->setValue(ProgressPercent(pos, m_nRangeLow, m_nRangeHigh));
    }
    UpdatePercentText(pos);
    return previous;
}

void CProgDownloadDlg::UpdatePercentText(int64_t pos) {
    SetDlgItemText(kPercentId, QString("%1%").arg(ProgressPercent(pos, m_nRangeLow, m_nRangeHigh)));
    if (auto* percent = Item<QLabel>(kPercentId)) {
        percent->adjustSize();
    }
}

void CProgDownloadDlg::PumpWaitingMessages() {
    QCoreApplication::processEvents();
}

void CProgDownloadDlg::EnableOwnerAgain() {
    // The flag is cleared either way, so a second call (for example, DestroyWindow after a failed
    // Open) does nothing.
    if (m_bOwnerDisabled && m_pParentWnd != nullptr) {
        m_pParentWnd->setEnabled(true);
    }
    m_bOwnerDisabled = false;
}

void CProgDownloadDlg::DestroyWindow() {
    EnableOwnerAgain();
    hide();
    m_open = false;
    // Clears the global only if it still names this dialog, so another dialog that registered
    // later stays registered.
    if (g_progressWindow == this) {
        g_progressWindow = nullptr;
    }
}

void CProgDownloadDlg::OnCancel() {
    // A close request on a window that is not open reaches no handler.
    if (m_open && m_onCancel) {
        m_onCancel();
    }
}

void CProgDownloadDlg::closeEvent(QCloseEvent* event) {
    // The window goes when the handler destroys it, not by the toolkit's own close.
    event->ignore();
    OnCancel();
}

}  // namespace updater
