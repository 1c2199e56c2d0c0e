/*
 * Implements the list view as a QTableView over a private table model. ListModel stores rows in
 * slots, in the order they arrive: item data in m_data and optional texts in m_texts. While a sort
 * column is set, m_order maps each shown row to its slot, and every lookup goes through slotOf.
 * Texts come from the TextSource when one is set, otherwise from m_texts. CListView's methods
 * forward to the model by shown row; the view calls sort() on header clicks, and insert puts a new
 * row at its sorted place while sorted. The event overrides add a double-click signal, an Enter
 * signal and tooltips for cut text.
 */
#include "platform/qt/ListView.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <algorithm>
#include <numeric>

namespace platform {

// The rows in the order they came in ("slots"), and the order they are shown in.
class ListModel : public QAbstractTableModel {
public:
    explicit ListModel(QObject* parent) : QAbstractTableModel(parent) {}

    // The table is flat: a valid parent index has no child rows or columns.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_data.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) {
            return {};
        }
        if (role == Qt::DisplayRole) {
            // Display text is looked up through the row's slot, so it follows the current sort.
            return text(slotOf(index.row()), index.column());
        }
        if (role == Qt::TextAlignmentRole) {
            // The column's own horizontal alignment is combined with vertical centring, for cells
            // and headers alike.
            return static_cast<int>(m_aligns[static_cast<size_t>(index.column())] |
                                    Qt::AlignVCenter);
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || section < 0 || section >= columnCount()) {
            return {};
        }
        if (role == Qt::DisplayRole) {
            return m_headers[static_cast<size_t>(section)];
        }
        if (role == Qt::TextAlignmentRole) {
            return static_cast<int>(m_aligns[static_cast<size_t>(section)] | Qt::AlignVCenter);
        }
        return {};
    }

    void addColumn(int index, const QString& header, Qt::Alignment align) {
        // An out-of-range index is clamped; for example, 7 with 3 columns appends as column 3, and
        // -1 inserts at 0.
        index = std::clamp(index, 0, columnCount());
        beginInsertColumns({}, index, index);
        m_headers.insert(m_headers.begin() + index, header);
        m_aligns.insert(m_aligns.begin() + index, align);
        for (auto& t : m_texts) {
            // Rows whose texts stop before the new column need no change, since textIn reads past
            // the end as empty. For example, texts {a} stay {a} for an insert at 2 and become {"",
            // a} for an insert at 0.
            if (static_cast<size_t>(index) <= t.size()) {
                t.insert(t.begin() + index, QString());
            }
        }
        endInsertColumns();
    }

    void clear() {
        // Headers, alignments, the sort column and the text source are kept; only rows go.
        beginResetModel();
        // The memory goes back too: a list of a million rows is not kept for the next.
        std::vector<int64_t>().swap(m_data);
        std::vector<std::vector<QString>>().swap(m_texts);
        std::vector<int32_t>().swap(m_order);
        endResetModel();
    }

    // A new row with item data and (without a source) its first texts; `wanted` is where
    // it goes while unsorted. Returns its row.
    int insert(int wanted, int64_t data, std::vector<QString> texts) {
        const int count = rowCount();
        // While unsorted, an out-of-range wanted place is clamped; for example, 5 with 3 rows
        // gives row 3.
        int row = std::clamp(wanted, 0, count);
        if (sorted()) {
            row =
                sortedPlace(m_source ? m_source(data, m_sortColumn) : textIn(texts, m_sortColumn));
        }
        beginInsertRows({}, row, row);
        if (sorted()) {
            // Slots keep the order rows came in; the shown order points into them.
            m_data.push_back(data);
            // Texts are stored only when given, so m_texts may stay shorter than m_data; missing
            // slots read as empty.
            if (!texts.empty()) {
                m_texts.resize(m_data.size());
                m_texts.back() = std::move(texts);
            }
            m_order.insert(m_order.begin() + row, static_cast<int32_t>(count));
        } else {
            m_data.insert(m_data.begin() + row, data);
            // Unsorted, slot equals row, so texts must be inserted at row to keep later rows
            // aligned. For example, with m_texts of size 2, row 5 and texts {x}, the vector is
            // padded to 5 and then grows to 6.
            if (!texts.empty() || static_cast<size_t>(row) < m_texts.size()) {
                m_texts.resize(std::max(m_texts.size(), static_cast<size_t>(row)));
                m_texts.insert(m_texts.begin() + row, std::move(texts));
            }
        }
        endInsertRows();
        return row;
    }

    // An invalid row reads as item data 0.
    int64_t dataOf(int row) const { return valid(row) ? m_data[slotOf(row)] : 0; }
    void setDataOf(int row, int64_t data) {
        if (valid(row)) {
            m_data[slotOf(row)] = data;
            // The whole row is reported changed, since texts from a source depend on the item
            // data.
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
    }
    QString itemText(int row, int column) const {
        return valid(row) ? text(slotOf(row), column) : QString();
    }
    // Columns beyond the headers are refused; slot and column storage is grown lazily, only as far
    // as this text needs.
    void setItemText(int row, int column, const QString& t) {
        if (!valid(row) || column < 0 || column >= columnCount()) {
            return;
        }
        const size_t slot = slotOf(row);
        if (m_texts.size() <= slot) {
            m_texts.resize(slot + 1);
        }
        auto& texts = m_texts[slot];
        if (texts.size() <= static_cast<size_t>(column)) {
            texts.resize(static_cast<size_t>(column) + 1);
        }
        texts[static_cast<size_t>(column)] = t;
        emit dataChanged(index(row, column), index(row, column));
    }

    void setSource(CListView::TextSource source) {
        // A reset, because every shown text may change with the source.
        beginResetModel();
        m_source = std::move(source);
        endResetModel();
    }

    // Persistent indexes, such as the selection and the current cell, are remapped by slot: each
    // one's slot is recorded before the reorder and its new row is found after.
    void sort(int column, Qt::SortOrder order) override {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        std::vector<size_t> slotsBefore;
        slotsBefore.reserve(static_cast<size_t>(before.size()));
        for (const QModelIndex& i : before) {
            slotsBefore.push_back(slotOf(i.row()));
        }
        // An out-of-range column, including the -1 a cleared header indicator sends, means
        // unsorted, where row equals slot again.
        m_sortColumn = column >= 0 && column < columnCount() ? column : -1;
        m_sortOrder = order;
        std::vector<int32_t>().swap(m_order);
        if (sorted()) {
            sortRows();
        }
        QModelIndexList after;
        after.reserve(before.size());
        std::vector<int32_t> rowOfSlot;
        if (sorted()) {
            // rowOfSlot inverts m_order; for example, m_order {2, 0, 1} gives rowOfSlot {1, 2, 0}.
            rowOfSlot.resize(m_order.size());
            for (size_t r = 0; r < m_order.size(); ++r) {
                rowOfSlot[static_cast<size_t>(m_order[r])] = static_cast<int32_t>(r);
            }
        }
        for (qsizetype k = 0; k < before.size(); ++k) {
            const size_t slot = slotsBefore[static_cast<size_t>(k)];
            const int row = sorted() ? rowOfSlot[slot] : static_cast<int>(slot);
            after.push_back(index(row, before[k].column()));
        }
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

private:
    bool sorted() const { return m_sortColumn >= 0; }
    bool valid(int row) const { return row >= 0 && row < rowCount(); }
    // The row is not checked here; callers pass valid rows or model indexes.
    size_t slotOf(int row) const {
        return static_cast<size_t>(sorted() ? m_order[static_cast<size_t>(row)] : row);
    }
    static QString textIn(const std::vector<QString>& texts, int column) {
        return static_cast<size_t>(column) < texts.size() ? texts[static_cast<size_t>(column)]
                                                          : QString();
    }
    QString text(size_t slot, int column) const {
        if (m_source) {
            return m_source(m_data[slot], column);
        }
        return slot < m_texts.size() ? textIn(m_texts[slot], column) : QString();
    }

    // Text order, without regard to case; equal texts keep the order they came in.
    int compare(const QString& a, const QString& b) const {
        // Negating for descending order still leaves equal texts at 0, so stable_sort and
        // upper_bound keep the order they came in, even when reversed.
        const int c = a.compare(b, Qt::CaseInsensitive);
        return m_sortOrder == Qt::AscendingOrder ? c : -c;
    }

    void sortRows() {
        // Each text is made once; comparing through the source would make it n log n times.
        std::vector<QString> keys(m_data.size());
        for (size_t s = 0; s < keys.size(); ++s) {
            keys[s] = text(s, m_sortColumn);
        }
        m_order.resize(m_data.size());
        std::iota(m_order.begin(), m_order.end(), 0);
        std::stable_sort(m_order.begin(), m_order.end(), [&](int32_t a, int32_t b) {
            return compare(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)]) < 0;
        });
    }

    // The row a new row with `key` takes: after every row it does not come before.
    int sortedPlace(const QString& key) const {
        // upper_bound relies on m_order already being in the same compare order, which sortRows
        // and insert keep. For example, with shown keys "a", "b", "b", "c", a new "B" compares
        // equal to "b" and goes to row 3, after both.
        const auto it = std::upper_bound(
            m_order.begin(), m_order.end(), key, [&](const QString& k, int32_t slot) {
                return compare(k, text(static_cast<size_t>(slot), m_sortColumn)) < 0;
            });
        return static_cast<int>(it - m_order.begin());
    }

    std::vector<QString> m_headers;
    std::vector<Qt::Alignment> m_aligns;
    std::vector<int64_t> m_data;                // item data per slot
    std::vector<std::vector<QString>> m_texts;  // texts per slot, only where set
    // Empty while unsorted.
    std::vector<int32_t> m_order;               // shown row -> slot; empty while unsorted
    CListView::TextSource m_source;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// The model is parented to the view, which deletes it.
CListView::CListView(QWidget* parent) : QTableView(parent), m_model(new ListModel(this)) {
    setModel(m_model);
    verticalHeader()->hide();
    // Every row has the one height: nothing is measured per row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are the font height plus 4 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    // Lists start unsorted. With a clearable indicator, header clicks cycle through ascending,
    // descending and none.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    horizontalHeader()->setSortIndicatorClearable(true);
    setSortingEnabled(true);
    // Cells are read-only; texts change only through SetItemText or the source.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
}

void CListView::InsertColumn(int index, const QString& header, int widthPx, Qt::Alignment align) {
    m_model->addColumn(index, header, align);
    // The width goes to the same clamped index the model used; for example, index -1 sets column
    // 0.
    setColumnWidth(std::clamp(index, 0, m_model->columnCount() - 1), widthPx);
}

QString CListView::GetColumnHeader(int column) const {
    return m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

void CListView::SetExtendedStyle(uint32_t styles) {
    setShowGrid((styles & LVS_EX_GRIDLINES) != 0);
    setSelectionBehavior((styles & LVS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows
                                                         : QAbstractItemView::SelectItems);
}

void CListView::DeleteAllItems() {
    m_model->clear();
}

int CListView::GetItemCount() const {
    return m_model->rowCount();
}

int CListView::InsertItem(int index, const QString& text0) {
    // An out-of-range index appends; the row's item data starts at 0.
    if (index < 0 || index > GetItemCount()) {
        index = GetItemCount();
    }
    return m_model->insert(index, 0, {text0});
}

int CListView::AddItem(int64_t data) {
    // The row has no stored texts; while sorted, its place comes from the source's text for the
    // sort column.
    return m_model->insert(GetItemCount(), data, {});
}

void CListView::SetItemData(int row, int64_t data) {
    m_model->setDataOf(row, data);
}

int64_t CListView::GetItemData(int row) const {
    return m_model->dataOf(row);
}

void CListView::SetItemText(int row, int column, const QString& text) {
    m_model->setItemText(row, column, text);
}

QString CListView::GetItemText(int row, int column) const {
    return m_model->itemText(row, column);
}

int CListView::HitTest(const QPoint& viewportPos) const {
    // Only the y coordinate counts, so any x within a row gives that row; below the last row the
    // result is -1.
    return rowAt(viewportPos.y());
}

void CListView::SetTextSource(TextSource source) {
    m_model->setSource(std::move(source));
}

std::vector<int> CListView::GetSelectedRows() const {
    std::vector<int> rows;
    // selectedRows lists only rows whose every column is selected, so under item selection a
    // partly selected row is left out.
    for (const QModelIndex& i : selectionModel()->selectedRows()) {
        rows.push_back(i.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

QRect CListView::GetItemRect(int row, int column) const {
    return visualRect(m_model->index(row, column));
}

QString CListView::CutTextAt(const QPoint& viewportPos) const {
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid()) {
        return {};
    }
    const QString text = index.data().toString();
    // The item delegate leaves a margin of this size on either side of the text.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int room = visualRect(index).width() - 2 * margin;
    return fontMetrics().horizontalAdvance(text) > room ? text : QString();
}

QString CListView::ToolTipFor(const QString& text) {
    // toHtmlEscaped turns markup characters into entities, and the <qt> wrapper forces rich text,
    // so those entities show as the literal characters.
    return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

void CListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Base handling (selection and current cell) runs first; only the left button emits, and the
    // row may be -1.
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit rowDoubleClicked(HitTest(event->position().toPoint()));
    }
}

void CListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter belongs to the list while it has the focus: it opens, as a double-click
        // does, and never reaches the dialog's default button.
        const std::vector<int> rows = GetSelectedRows();
        if (!rows.empty()) {
            emit rowsEntered(rows);
        }
        // The key is consumed even with nothing selected, so Enter never passes on.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool CListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString cut = CutTextAt(help->pos());
        if (cut.isEmpty()) {
            QToolTip::hideText();
        } else {
            // Escaped inside a rich text: a tooltip takes text that looks like markup for
            // markup, and a name from the web must never be rendered.
            QToolTip::showText(help->globalPos(), ToolTipFor(cut), viewport(),
                               visualRect(indexAt(help->pos())));
        }
        // Tooltip events are always consumed here, whether a tip was shown or hidden.
        return true;
    }
    return QTableView::viewportEvent(event);
}

}  // namespace platform
