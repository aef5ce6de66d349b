// Runs a fuzz target without libFuzzer: every input file named on the command
// line, or found in a named folder, is passed once to LLVMFuzzerTestOneInput.
// The test run replays the seed corpus of every target this way, so a seed
// that crashes or trips a sanitizer fails the tests.
//
//   replay_<target> [--rounds N] <file or folder>...
// prints the number of inputs and how many ran a second, by the wall clock
// and by the processor time of the process (on a shared, loaded machine the
// wall clock also counts the wait for a processor); exits 1 when no input
// was found.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <time.h>

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void replay_Collect(const QString& path, std::vector<QByteArray>& inputs)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        const QDir dir(path);
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
            replay_Collect(dir.filePath(name), inputs);
        return;
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        inputs.push_back(file.readAll());
}

double replay_ProcessorSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    int rounds = 1;
    std::vector<QByteArray> inputs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
            continue;
        }
        replay_Collect(QString::fromLocal8Bit(argv[i]), inputs);
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no input found\n");
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    const double processorStart = replay_ProcessorSeconds();
    for (int round = 0; round < rounds; ++round)
        for (const QByteArray& input : inputs)
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double processor = replay_ProcessorSeconds() - processorStart;
    const double count = double(inputs.size()) * rounds;
    std::printf("replay: %.0f inputs in %.3f s, %.0f a second (processor time %.3f s, %.0f a second)\n", count,
                seconds, seconds > 0 ? count / seconds : 0.0, processor, processor > 0 ? count / processor : 0.0);
    return 0;
}
