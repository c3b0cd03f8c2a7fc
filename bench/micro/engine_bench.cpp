// Micro-benchmarks of the four stages a drop goes through: the walk, the shaping of every
// name (AddToList), the sort of the sorted list and the gathering of the text; and the preview
// of a recorded drop in another list shape.

#include "collect/collation.h"
#include "collect/dirwalker.h"
#include "collect/droprecord.h"
#include "collect/resultlist.h"
#include "options/optionset.h"
#include "platform/filesystem.h"
#include "platform/services.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <unistd.h>

using namespace namfex;

namespace {

const char* const Words[] = {"Rechnung", "Übersicht", "Bericht", "Straße", "Bücher", "Ölpreis", "notes",
                             "report",   "IMG_2021",  "photo",   "Zürich", "résumé", "draft",   "Änderung"};

std::string randomName(std::mt19937& random, int index)
{
    std::string name = Words[random() % std::size(Words)];
    name += random() % 2 ? " " : "_";
    name += Words[random() % std::size(Words)];
    return name + "-" + std::to_string(index) + (random() % 3 ? ".txt" : ".JPG");
}

// Synthetic full paths as a walk would find them: folders of a few levels, names of
// realistic length with umlauts, spaces and mixed case.
std::vector<std::string> syntheticPaths(std::size_t count)
{
    std::mt19937 random(4013);
    std::vector<std::string> folders{"/home/anna"};
    for (int i = 0; i < 2000; ++i)
        folders.push_back(folders[random() % folders.size()] + "/" + Words[random() % std::size(Words)] +
                          std::to_string(i));
    std::vector<std::string> paths;
    paths.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        paths.push_back(folders[random() % folders.size()] + "/" + randomName(random, static_cast<int>(i)));
    return paths;
}

// A real tree of 20,000 files in 2,000 folders, made once, in memory where the system has it.
class BenchTree
{
public:
    BenchTree()
    {
        const std::filesystem::path base = ::access("/dev/shm", W_OK) == 0 ? std::filesystem::path("/dev/shm")
                                                                           : std::filesystem::temp_directory_path();
        std::string pattern = (base / "namfex-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
        std::mt19937 random(4013);
        std::vector<std::filesystem::path> folders{m_root};
        for (int i = 0; i < 2000; ++i) {
            folders.push_back(folders[random() % folders.size()] /
                              (Words[random() % std::size(Words)] + std::to_string(i)));
            std::filesystem::create_directory(folders.back());
        }
        for (int i = 0; i < 20000; ++i)
            std::ofstream(folders[random() % folders.size()] / randomName(random, i));
    }
    ~BenchTree()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    std::string root() const { return m_root.string(); }

private:
    std::filesystem::path m_root;
};

void BM_Walk(benchmark::State& state)
{
    static BenchTree tree;
    NoYield yield;
    DirectoryWalker walker(systemFileSystem(), yield);
    walker.setHelperThreads(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        walker.WalkDirectory(tree.root(), true, false);
        benchmark::DoNotOptimize(walker.FoundFiles().size());
    }
    state.SetItemsProcessed(state.iterations() * 22000);
}
BENCHMARK(BM_Walk)->ArgName("helpers")->Arg(0)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// Option texts: unsorted full paths; without path; without path in upper case.
const char* const ShapeOptions[] = {"10100001000110", "10010001000110", "10010000100110"};

void BM_AddToList(benchmark::State& state)
{
    static const std::vector<std::string> paths = syntheticPaths(200000);
    OptionSet options;
    options.flags = ParseOptionText(QString::fromLatin1(ShapeOptions[state.range(0)]));
    ResultList list(options, "de_DE.UTF-8");
    for (auto _ : state) {
        for (const std::string& path : paths)
            list.AddToList(path);
        benchmark::DoNotOptimize(list.size());
        state.PauseTiming();
        list.Empty();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(paths.size()));
}
BENCHMARK(BM_AddToList)->ArgName("options")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_Sort(benchmark::State& state)
{
    static const std::vector<std::string> paths = syntheticPaths(200000);
    // Bare names (range 1 = 0) or full paths (1), on one or two threads.
    std::vector<std::string_view> names;
    for (const std::string& path : paths) {
        const std::string_view view = path;
        names.push_back(state.range(1) ? view : view.substr(view.rfind('/') + 1));
    }
    NameCollator collator("de_DE.UTF-8");
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string_view> copy = names;
        state.ResumeTiming();
        collator.sort(copy, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}
BENCHMARK(BM_Sort)
    ->ArgNames({"threads", "fullpaths"})
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_Gather(benchmark::State& state)
{
    static const std::vector<std::string> paths = syntheticPaths(500000);
    OptionSet options;
    options.flags = ParseOptionText(QStringLiteral("10100001000110")); // unsorted full paths
    ResultList list(options, "C");
    for (const std::string& path : paths)
        list.AddToList(path);
    std::size_t bytes = 0;
    for (auto _ : state) {
        if (state.range(0)) {
            list.GatherInPieces([&](std::string_view piece) {
                bytes += piece.size();
                return true;
            });
        } else {
            bytes += list.Gather().size();
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_Gather)->ArgName("inpieces")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first 20 lines of a recorded drop of 100,000 names (one dropped folder) in a shape: the
// default options (sorted bare names) with the default shape, natural order with folders
// first, a tree, an exclude pattern and a depth limit; and unsorted full paths.
void BM_Preview(benchmark::State& state)
{
    static const std::vector<std::string> paths = syntheticPaths(100000);
    static const DropRecord record = [] {
        NameList files, dirs;
        for (const std::string& path : paths)
            files.appendKept(files.arena()->store(path));
        DropRecord made;
        WalkRules rules;
        rules.hidden = true;
        made.start(rules);
        made.addItem("/home/anna", EntryKind::Folder);
        made.addWalk(files, {}, dirs, {});
        return made;
    }();
    ListShape shape;
    OptionSet options;
    switch (state.range(0)) {
    case 1:
        shape.natural = shape.dirsFirst = true;
        break;
    case 2:
        shape.tree = true;
        break;
    case 3:
        shape.walk.exclude.push_back(*GlobPattern::parse("*.JPG"));
        shape.walk.maxDepth = 4;
        break;
    case 4:
        options.flags = ParseOptionText(QStringLiteral("10100001000110"));
        break;
    }
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes += PreviewShape(record, options, shape, "de_DE.UTF-8", 20, systemFileSystem()).text.size();
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_Preview)
    ->ArgName("shape")
    ->DenseRange(0, 4)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
