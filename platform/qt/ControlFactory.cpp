/*
 * Builds one Qt widget from a control description, choosing the widget by its kind text and
 * applying the style words it carries ("tabstop", "transparent", "default", "border", "center").
 * An unknown kind gives nullptr. Text labels made here always show their text as plain text.
 */
#include "platform/qt/ControlFactory.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "platform/qt/ListView.h"
#include "platform/qt/Resources.h"

namespace platform {

QLabel* createPlainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Plain text keeps a label whose text begins with a tag from being shown as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QWidget* createStandardControl(const ControlSpec& desc, QWidget* parent) {
    const QString text = QString::fromUtf8(desc.text.data(), desc.text.size());
    // Without "tabstop" a control takes focus neither by tab nor by click.
    const Qt::FocusPolicy focus = desc.has("tabstop") ? Qt::StrongFocus : Qt::NoFocus;
    if (desc.kind == "edit") {
        auto* e = new QLineEdit(text, parent);
        e->setFrame(!desc.has("transparent"));
        if (desc.has("transparent")) {
            e->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
        }
        e->setFocusPolicy(focus);
        return e;
    }
    if (desc.kind == "button") {
        auto* b = new QPushButton(text, parent);
        // Turning off auto-default keeps a button that gains focus from becoming the default; only
        // one marked "default" is.
        b->setAutoDefault(false);
        b->setDefault(desc.has("default"));
        b->setFocusPolicy(focus);
        return b;
    }
    if (desc.kind == "checkbox") {
        auto* c = new QCheckBox(text, parent);
        c->setFocusPolicy(focus);
        return c;
    }
    if (desc.kind == "listview") {
        auto* l = new CListView(parent);
        if (desc.has("border")) {
            l->setFrameShape(QFrame::Box);
        }
        l->setFocusPolicy(focus);
        return l;
    }
    if (desc.kind == "static" || desc.kind == "blackrect") {
        auto* s = createPlainLabel(text, parent);
        s->setAlignment(desc.has("center") ? Qt::AlignHCenter | Qt::AlignTop
                                           : Qt::AlignLeft | Qt::AlignTop);
        if (desc.kind == "blackrect") {
            s->setStyleSheet(QStringLiteral("QLabel { background: black; }"));
        }
        return s;
    }
    if (desc.kind == "progress") {
        auto* p = new QProgressBar(parent);
        p->setTextVisible(false);
        return p;
    }
    if (desc.kind == "blackframe") {
        auto* f = new QFrame(parent);
        f->setFrameStyle(QFrame::Box | QFrame::Plain);
        // Clicks pass through the frame to the widgets beneath it.
        f->setAttribute(Qt::WA_TransparentForMouseEvents);
        return f;
    }
    if (desc.kind == "bitmap" || desc.kind == "icon") {
        auto* s = createPlainLabel(QString(), parent);
        // The text is read as a number; text that is not one gives 0, stored under "bitmapId" with
        // an empty label.
        s->setProperty("bitmapId", QString::fromStdString(desc.text).toInt());
        return s;
    }
    return nullptr;
}

}  // namespace platform
