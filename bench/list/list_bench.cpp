// The result list under load, offscreen: rows per second added and memory per row of the
// list as the dialog fills it (a row holds its key; texts are read from the results when
// painted), beside a table of one item per cell fed the same texts in the same run; and
// the memory the process holds after the same big search run five times in a row.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/TrawlixDlg.h"
#include "bench/BenchRatio.h"
#include "controls/CButtonST.h"
#include "platform/Text.h"
#include "platform/qt/ListView.h"

namespace {

constexpr int kRows = 100000;

// Bytes the allocator has handed out and not had back.
double heapInUse() {
    return static_cast<double>(mallinfo2().uordblks);
}

// The resident size of the process.
double residentBytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * 4096.0;
}

// A minimal torrent item's result: short title, a link, "torrent/" and the title.
trawlix::SearchResult itemResult(int i) {
    trawlix::SearchResult r;
    r.name = platform::toAnsi(u"자료 ") + std::to_string(i);
    r.type = "torrent";
    r.target = "http://t.example/download.php?id=" + std::to_string(i);
    r.location = "torrent/" + r.name;
    return r;
}

// A source as a feed of `rows` items comes in: a parse tree that peaks while it is
// read (many small blocks, as an XML tree), the results added from it, the tree freed.
trawlix::WorkerProc feedSource(int rows) {
    return [rows](trawlix::SearchHandle h) -> uint32_t {
        {
            std::vector<std::unique_ptr<std::string>> tree;
            tree.reserve(static_cast<size_t>(rows) * 4);
            for (int i = 0; i < rows * 4; ++i) {
                tree.push_back(std::make_unique<std::string>(40, 'x'));
            }
            for (int i = 0; i < rows; ++i) {
                trawlix::AddResult(h, itemResult(i));
            }
        }
        h.finish();
        return 0;
    };
}

uint32_t endAtOnce(trawlix::SearchHandle h) {
    h.finish();
    return 0;
}

struct Dialog {
    trawlix::CTrawlixDlg dlg;
    Dialog() {
        dlg.Create();
        dlg.show();
        dlg.Item<trawlix::CButtonST>(trawlix::IDC_CHK_EXCLUDE_LOCAL)->SetCheck(1);
    }
    platform::CListView* list() { return dlg.Item<platform::CListView>(trawlix::IDC_LIST_RESULTS); }
    // One whole search with `rows` results; returns once the finished display shows.
    void search(int rows) {
        dlg.SetWorkerProcs({feedSource(rows), nullptr, endAtOnce, endAtOnce});
        dlg.Item<QLineEdit>(trawlix::IDC_EDIT_TERM)->setText(QStringLiteral("자료"));
        dlg.Item<QPushButton>(trawlix::IDC_BTN_SEARCH)->click();
        while (trawlix::AnyWorkerRunning() || list()->GetItemCount() < rows) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        QCoreApplication::processEvents();
    }
};

// Rows added per second and bytes per row: the dialog's list (the results' messages
// handled, one row each) against a table of one item per cell given the same texts.
void BM_ListRowsAdded(benchmark::State& state) {
    for (auto _ : state) {
        Dialog d;
        // The results first, the rows after: what is timed is the rows alone.
        d.dlg.SetWorkerProcs({feedSource(kRows), nullptr, endAtOnce, endAtOnce});
        const double startCpu = benchratio::threadCpuNs();
        d.dlg.Item<QLineEdit>(trawlix::IDC_EDIT_TERM)->setText(QStringLiteral("자료"));
        d.dlg.Item<QPushButton>(trawlix::IDC_BTN_SEARCH)->click();
        while (d.list()->GetItemCount() < kRows) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        const double oursNs = benchratio::threadCpuNs() - startCpu;
        while (trawlix::AnyWorkerRunning()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        QCoreApplication::processEvents();
        const double withRows = heapInUse();
        d.list()->DeleteAllItems();
        const double oursBytes = (withRows - heapInUse()) / kRows;

        // The reference: three items a row, as a table of one item per cell holds them.
        QTableWidget table;
        table.setColumnCount(3);
        table.show();
        const double before = heapInUse();
        const double refStart = benchratio::threadCpuNs();
        for (int i = 0; i < kRows; ++i) {
            const trawlix::SearchResult r = itemResult(i);
            const int row = table.rowCount();
            table.insertRow(row);
            auto* name =
                new QTableWidgetItem(QString::fromStdU16String(platform::fromAnsi(r.name)));
            name->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(i));
            table.setItem(row, 0, name);
            table.setItem(
                row, 1,
                new QTableWidgetItem(QString::fromStdU16String(platform::fromAnsi(r.type))));
            table.setItem(
                row, 2,
                new QTableWidgetItem(QString::fromStdU16String(platform::fromAnsi(r.location))));
        }
        QCoreApplication::processEvents();
        const double refNs = benchratio::threadCpuNs() - refStart;
        const double refBytes = (heapInUse() - before) / kRows;

        state.counters["rows_per_s"] = kRows / (oursNs / 1e9);
        state.counters["ref_rows_per_s"] = kRows / (refNs / 1e9);
        state.counters["time_ratio"] = oursNs / refNs;
        state.counters["bytes_per_row"] = oursBytes;
        state.counters["ref_bytes_per_row"] = refBytes;
        state.counters["bytes_ratio"] = oursBytes / refBytes;
    }
}
BENCHMARK(BM_ListRowsAdded)->Iterations(1)->Unit(benchmark::kMillisecond);

// A click on the name header over a full list: every name read from the results once
// and sorted, against sorting those same names alone (already made) in the same run.
void BM_SortByName(benchmark::State& state) {
    for (auto _ : state) {
        Dialog d;
        d.search(kRows);
        const double start = benchratio::threadCpuNs();
        d.list()->sortByColumn(0, Qt::DescendingOrder);
        const double oursNs = benchratio::threadCpuNs() - start;
        std::vector<QString> names;
        names.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            names.push_back(QString::fromStdU16String(platform::fromAnsi(itemResult(i).name)));
        }
        std::vector<int32_t> order(names.size());
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = static_cast<int32_t>(i);
        }
        const double refStart = benchratio::threadCpuNs();
        std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            return names[static_cast<size_t>(b)].compare(names[static_cast<size_t>(a)],
                                                         Qt::CaseInsensitive) < 0;
        });
        const double refNs = benchratio::threadCpuNs() - refStart;
        benchmark::DoNotOptimize(order.data());
        state.counters["sort_ms"] = oursNs / 1e6;
        state.counters["ref_ms"] = refNs / 1e6;
        state.counters["ratio"] = oursNs / refNs;
    }
}
BENCHMARK(BM_SortByName)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same search five times: the resident size after each, over the first's.
void BM_SameSearchFiveTimes(benchmark::State& state) {
    for (auto _ : state) {
        Dialog d;
        std::vector<double> rss;
        for (int run = 0; run < 5; ++run) {
            d.search(kRows);
            rss.push_back(residentBytes());
        }
        for (size_t i = 0; i < rss.size(); ++i) {
            state.counters["rss_mb_" + std::to_string(i + 1)] = rss[i] / 1e6;
        }
        state.counters["last_over_first"] = rss.back() / rss.front();
    }
}
BENCHMARK(BM_SameSearchFiveTimes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
