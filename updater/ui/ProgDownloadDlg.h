// The download progress window: which file of how many, the bytes received and the
// percentage as text and bar. One object serves every file of a run; while its window
// is open the owner (the main dialog) is disabled, and it is enabled again when the
// window goes. It stays above its owner under any window manager (it is transient for
// it), and closing it (close box, close request, Escape) asks to cancel the downloads.
#pragma once

#include <QPointer>
#include <cstdint>
#include <functional>

#include "platform/qt/Dialog.h"

namespace updater {

class CProgDownloadDlg : public platform::CDialogBase {
    Q_OBJECT

public:
    // captionId 0 selects the default caption string 106.
    explicit CProgDownloadDlg(unsigned captionId = 0);
    ~CProgDownloadDlg() override;

    // Opens the window for parent (none: the application's main window, the owner),
    // above the owner and centred over it, and makes it the active window. Opening
    // while it is open keeps the open window.
    bool Open(QWidget* parent);
    // What closing the window does: called once per close request, Escape or close box.
    void SetCancelHandler(std::function<void()> handler) { m_onCancel = std::move(handler); }
    // A bar that moves without a percentage, for a download of unknown size.
    void SetProgressBusy();
    void SetStatusText(const QString& text);
    void SetBytesText(const QString& text);
    // The bar always shows a percentage of low..high (64-bit: files over 4 GiB).
    void SetProgressRange(int64_t low, int64_t high);
    void SetProgressStep(int step);
    // Returns the bar's previous position.
    int SetProgressPos(int64_t pos);
    void UpdatePercentText(int64_t pos);
    void PumpWaitingMessages();
    void EnableOwnerAgain();
    // Closes the window and enables the owner again; the object stays for the next file.
    void DestroyWindow() override;

    bool IsOpen() const { return m_open; }
    bool OwnerDisabled() const { return m_bOwnerDisabled; }

protected:
    bool OnInitDialog() override;
    // Enter does nothing; Escape is a close request.
    void OnOK() override {}
    void OnCancel() override;
    void closeEvent(QCloseEvent* event) override;

private:
    unsigned m_nCaptionId;
    int64_t m_nRangeLow = 0;
    int64_t m_nRangeHigh = 10000;
    int m_nStep = 10;  // part of the class's fixed layout; nothing reads it
    bool m_bOwnerDisabled = false;
    bool m_open = false;
    bool m_built = false;  // the controls exist (built on the first Open)
    QPointer<QWidget> m_pParentWnd;
    std::function<void()> m_onCancel;
};

// The application's main window: the owner of windows opened without a parent.
void SetAppMainWindow(QWidget* window);
QWidget* AppMainWindow();

// The owner of a message box: the open progress window, which is above everything else
// of ours; otherwise the main window when it is enabled (a box owned by a disabled
// window could not be answered); otherwise none.
QWidget* MessageBoxParent();

}  // namespace updater
