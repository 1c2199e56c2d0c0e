// A list view in report view: columns with headers and widths, rows with texts per
// column and one integer of item data per row. A double-click reports the row it hit,
// or -1 below the last row; Enter reports the selected rows.
//
// A row keeps only what it needs: its item data, plus its texts where they were set
// one by one. A list given a text source keeps no texts at all and asks the source,
// by item data, for the few rows it paints. A click on a column header sorts the rows
// by that column (again: reversed; a third time: back to the order they came in); the
// order the rows came in is kept beside, never changed.
#pragma once

#include <QTableView>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// The extended style bits the dialog sets.
inline constexpr uint32_t LVS_EX_GRIDLINES = 0x01;
inline constexpr uint32_t LVS_EX_FULLROWSELECT = 0x20;

class ListModel;

class CListView : public QTableView {
    Q_OBJECT
public:
    // The text of `column` of the row that carries `itemData`.
    using TextSource = std::function<QString(int64_t itemData, int column)>;

    explicit CListView(QWidget* parent = nullptr);

    void InsertColumn(int index, const QString& header, int widthPx,
                      Qt::Alignment align = Qt::AlignLeft);
    QString GetColumnHeader(int column) const;
    void SetExtendedStyle(uint32_t styles);
    void DeleteAllItems();
    int GetItemCount() const;
    // Inserts a row with the text of column 0 (at its sorted place while sorted);
    // returns its index.
    int InsertItem(int index, const QString& text0);
    void SetItemData(int row, int64_t data);
    int64_t GetItemData(int row) const;
    void SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    // The row under a point of the viewport, or -1.
    int HitTest(const QPoint& viewportPos) const;

    // Texts come from `source` from now on; rows then hold their item data only.
    void SetTextSource(TextSource source);
    // Adds a row whose texts come from the text source; returns its index.
    int AddItem(int64_t data);

    // The selected rows, top to bottom.
    std::vector<int> GetSelectedRows() const;
    // Where a cell is painted, in viewport coordinates.
    QRect GetItemRect(int row, int column) const;
    // The whole text of the cell under a viewport point when the cell shows it cut,
    // else empty (what the tooltip shows).
    QString CutTextAt(const QPoint& viewportPos) const;
    // The tooltip that shows `text` as it is, never as markup.
    static QString ToolTipFor(const QString& text);

signals:
    // A double-click, with the row it hit (-1 for none).
    void rowDoubleClicked(int row);
    // Enter with rows selected.
    void rowsEntered(const std::vector<int>& rows);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    ListModel* m_model;
};

}  // namespace platform
