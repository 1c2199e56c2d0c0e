#include "updater/ui/ProgDownloadDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include "updater/core/FormatNumber.h"
#include "updater/ui/UpdriftResources.h"

namespace updater {

namespace {
QPointer<QWidget> g_mainWindow;
}

void SetAppMainWindow(QWidget* window) {
    g_mainWindow = window;
}

QWidget* AppMainWindow() {
    return g_mainWindow;
}

QWidget* MessageBoxParent() {
    QWidget* main = AppMainWindow();
    return main != nullptr && main->isEnabled() ? main : nullptr;
}

}  // namespace updater

namespace {

constexpr int kStatusId = 1001;
constexpr int kProgressId = 1003;
constexpr int kPercentId = 1004;
constexpr int kBytesId = 1005;

}  // namespace

CProgDownloadDlg::CProgDownloadDlg(unsigned captionId)
    : CDialogBase(updater::UpdriftTemplate(103), nullptr),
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
    m_pParentWnd = parent != nullptr ? parent->window() : updater::AppMainWindow();
    if (m_pParentWnd != nullptr && m_pParentWnd->isEnabled()) {
        m_pParentWnd->setEnabled(false);
        m_bOwnerDisabled = true;
    }
    if (!m_built) {
        if (!Create()) {  // builds the controls and runs OnInitDialog
            EnableOwnerAgain();
            return false;
        }
        // A caption bar without a system menu, so no close box.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        setFixedSize(size());
    } else {
        OnInitDialog();
    }
    show();
    m_open = true;
    return true;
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
    setWindowTitle(updater::LoadResString(static_cast<int>(m_nCaptionId)));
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
    if (m_bOwnerDisabled && m_pParentWnd != nullptr) {
        m_pParentWnd->setEnabled(true);
    }
    m_bOwnerDisabled = false;
}

void CProgDownloadDlg::DestroyWindow() {
    EnableOwnerAgain();
    hide();
    m_open = false;
}

void CProgDownloadDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
}
