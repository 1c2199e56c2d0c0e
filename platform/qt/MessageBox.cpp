#include "platform/qt/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

std::function<int(const MessageBoxRequest&)>& handler() {
    static std::function<int(const MessageBoxRequest&)> h;
    return h;
}

int showReal(const MessageBoxRequest& r) {
    QMessageBox box(r.parent);
    PrepareMessageBox(box, r);
    return box.exec() == QMessageBox::Ok ? IDOK : IDCANCEL;
}

}  // namespace

void PrepareMessageBox(QMessageBox& box, const MessageBoxRequest& r) {
    box.setWindowTitle(r.title);
    // The text may hold a term or a path: shown as given, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(r.text);
    box.setIcon(QMessageBox::NoIcon);
    if (r.buttons == MessageBoxButtons::OkCancel) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        // Set here, not left to the toolkit's translations, which may be missing.
        box.button(QMessageBox::Cancel)->setText(QString::fromUtf8(kTextButtonCancel));
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    box.setDefaultButton(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QString::fromUtf8(kTextButtonOk));
}

int MessageBox(QWidget* parent, const QString& text, const QString& title,
               MessageBoxButtons buttons) {
    const MessageBoxRequest r{parent, text, title, buttons};
    // Boxes are shown on the window thread only, so the handler needs no lock.
    return handler() ? handler()(r) : showReal(r);
}

void setMessageBoxHandler(std::function<int(const MessageBoxRequest&)> h) {
    handler() = std::move(h);
}

}  // namespace platform
