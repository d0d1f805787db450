// The capture pipeline on a 4032 × 3024 photograph (JPEG, quality 92): load,
// reduce to 2048 × 2048, base64String3, percent-encode into the request body.
// Compared, in the same run, with `vips resize` doing decode, resize and a
// Q=100 JPEG encode of the same photo, and with the same pipeline built on
// Qt's image classes (QImageReader, QImage::scaled, QImageWriter).
//
//   bench_capture_pipeline [benchmark flags]   all benchmarks, then peak memory
//   bench_capture_pipeline --write-photo PATH  only write the photo
//   bench_capture_pipeline --peak-memory PATH  one pass, prints its peak RSS
//   bench_capture_pipeline --measure CMD...    runs CMD, prints time and peak RSS
//
// The headline is CaptureVersusVips: each iteration runs vips and then the
// pipeline, so both see the same machine load; its counters give the times
// and their ratios (below 1 means the pipeline is faster).

#include "capture_pipeline_photo.h"

#include "kit/image/Image.h"
#include "kit/image/JpegCodec.h"
#include "recognition/CapturePreparation.h"
#include "recognition/ImageCustom.h"
#include "recognition/StringExtended.h"

#include "kit/Base64.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int photoWidth = 4032;
constexpr int photoHeight = 3024;
constexpr int photoQuality = 92;

std::string photoPath;
std::string scratchDirectory;

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "bench_capture_pipeline: %s\n", message.c_str());
    std::exit(1);
}

std::string requestBody(const std::string& base64)
{
    // As the recognition request builds it.
    std::string body = "image=";
    Extended::appendURLEncoded(body, base64);
    return body;
}

// The capture screen's path, as the app runs it.
std::string capturePipeline(const std::string& path)
{
    auto picture = kit::Image::load(path);
    if (!picture)
        fail(picture.error().describe());
    auto reduced = capture::reduceForRecognition(*picture);
    if (!reduced)
        fail(reduced.error().describe());
    auto base64 = custom::base64String3(*reduced);
    if (!base64)
        fail(base64.error().describe());
    return requestBody(*base64);
}

// The same steps on Qt's own image classes.
std::string qtPipeline(const std::string& path)
{
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    QImage photo = reader.read();
    if (photo.isNull())
        fail("Qt cannot read " + path);
    const QImage reduced = photo.scaled(2048, 2048, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    photo = QImage();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    writer.write(reduced);
    return requestBody(kit::base64Encode(std::string_view(jpeg.constData(), static_cast<size_t>(jpeg.size()))));
}

struct ChildRun {
    double seconds = 0;
    long maxRssKilobytes = 0;
    std::string output;
};

// Runs a program to its end; its wall time and peak resident memory come
// from wait4(). Standard output is collected when asked for.
ChildRun runChild(const std::vector<std::string>& arguments, bool captureOutput = false)
{
    std::vector<char*> argv;
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (captureOutput) {
        if (pipe(pipeEnds) != 0)
            fail("pipe failed");
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    }
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        fail(std::string("cannot start ") + argv[0] + ": " + std::strerror(spawned));

    ChildRun run;
    if (captureOutput) {
        close(pipeEnds[1]);
        char chunk[4096];
        ssize_t n;
        while ((n = read(pipeEnds[0], chunk, sizeof chunk)) > 0)
            run.output.append(chunk, static_cast<size_t>(n));
        close(pipeEnds[0]);
    }
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        fail("wait4 failed");
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.maxRssKilobytes = usage.ru_maxrss;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(arguments[0] + " failed");
    return run;
}

std::vector<std::string> vipsCommand()
{
    // vips rounds 4032 × 2048/4032 and 3024 × 2048/3024 to exactly 2048.
    return {"vips", "resize", photoPath, scratchDirectory + "/vips.jpg[Q=100]",
            std::to_string(2048.0 / photoWidth), "--vscale", std::to_string(2048.0 / photoHeight)};
}

ChildRun runVips()
{
    return runChild(vipsCommand());
}

void CaptureVersusVips(benchmark::State& state)
{
    // vips is a process of its own; the pipeline is timed both inside this
    // process and as a process of its own (this program's --peak-memory run),
    // which adds start-up and loading libraries as vips has them.
    double vipsSeconds = 0, vipsStartSeconds = 0, pipelineSeconds = 0, pipelineProcessSeconds = 0;
    for (auto _ : state) {
        vipsSeconds += runVips().seconds;
        vipsStartSeconds += runChild({"vips", "--version"}, true).seconds;
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(capturePipeline(photoPath));
        pipelineSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        pipelineProcessSeconds += runChild({"/proc/self/exe", "--peak-memory", photoPath}, true).seconds;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["vips_ms"] = 1000 * vipsSeconds / n;
    state.counters["vips_start_ms"] = 1000 * vipsStartSeconds / n; // `vips --version`: start-up alone
    state.counters["pipeline_ms"] = 1000 * pipelineSeconds / n;
    state.counters["pipeline_process_ms"] = 1000 * pipelineProcessSeconds / n;
    state.counters["ratio"] = pipelineSeconds / vipsSeconds;
    state.counters["ratio_process"] = pipelineProcessSeconds / vipsSeconds;
}

void CapturePipelineKit(benchmark::State& state)
{
    size_t bodyBytes = 0;
    for (auto _ : state)
        bodyBytes = capturePipeline(photoPath).size();
    state.counters["body_MB"] = static_cast<double>(bodyBytes) / 1e6;
}

void CapturePipelineQtImageClasses(benchmark::State& state)
{
    size_t bodyBytes = 0;
    for (auto _ : state)
        bodyBytes = qtPipeline(photoPath).size();
    state.counters["body_MB"] = static_cast<double>(bodyBytes) / 1e6;
}

void VipsResize(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(runVips());
}

// The pipeline's steps one by one.
void StepLoadAndReduce(benchmark::State& state)
{
    for (auto _ : state) {
        auto picture = kit::Image::load(photoPath);
        benchmark::DoNotOptimize(capture::reduceForRecognition(*picture));
    }
}

kit::Image reducedPhoto()
{
    auto picture = kit::Image::load(photoPath);
    auto reduced = capture::reduceForRecognition(*picture);
    // Start from a plain bitmap, as the step does inside the pipeline.
    return *kit::Image::fromQImage(reduced->toQImage());
}

void StepBase64String3(benchmark::State& state)
{
    const kit::Image reduced = reducedPhoto();
    size_t jpegBytes = 0;
    for (auto _ : state)
        jpegBytes = custom::base64String3(reduced)->size() * 3 / 4;
    state.counters["jpeg_MB"] = static_cast<double>(jpegBytes) / 1e6;
}

void StepRequestBody(benchmark::State& state)
{
    const std::string base64 = *custom::base64String3(reducedPhoto());
    for (auto _ : state)
        benchmark::DoNotOptimize(requestBody(base64));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(base64.size()));
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"). The high-water
// mark belongs to the process's own memory map, which execve() starts anew.
// The two codec paths on their own: Qt's image classes and libjpeg-turbo
// driven directly (what kit::Image uses).
std::string photoBytes()
{
    std::ifstream in(photoPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void CodecDecodeQt(benchmark::State& state)
{
    QByteArray bytes = QByteArray::fromStdString(photoBytes());
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, "jpeg");
        benchmark::DoNotOptimize(reader.read());
    }
}

void CodecDecodeLibjpeg(benchmark::State& state)
{
    // range(0): 1 decodes at full size, 0 at the decoder's reduction for 2048 × 2048.
    const std::string bytes = photoBytes();
    const int side = state.range(0) ? photoWidth : 2048;
    for (auto _ : state)
        benchmark::DoNotOptimize(kit::JpegCodec::decode(bytes, side, state.range(0) ? photoHeight : 2048));
}

QImage reducedBitmap()
{
    return kit::Image::load(photoPath)->bitmap(2048, 2048).value();
}

void CodecEncodeQt(benchmark::State& state)
{
    const QImage bitmap = reducedBitmap();
    for (auto _ : state) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(static_cast<int>(state.range(0)));
        writer.write(bitmap);
    }
}

void CodecEncodeLibjpeg(benchmark::State& state)
{
    const QImage bitmap = reducedBitmap();
    for (auto _ : state)
        benchmark::DoNotOptimize(kit::JpegCodec::encode(bitmap, state.range(0) / 100.0));
}

long statusKilobytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    }
    return -1;
}

// One pass in a fresh process, so that the peak belongs to the pipeline.
// Prints the resident set at start, the high-water mark after, and the body size.
int peakMemoryRun(const std::string& path)
{
    const long startRss = statusKilobytes("VmRSS");
    const size_t bodyBytes = capturePipeline(path).size();
    std::printf("%ld %ld %zu\n", startRss, statusKilobytes("VmHWM"), bodyBytes);
    std::fflush(stdout);
    return 0;
}

// Runs a command from this small, freshly started process and prints its
// wall time and peak resident set as wait4() reports them. A child started
// straight from the benchmark process would inherit that large process's
// high-water mark in its rusage.
int measureRun(char** command)
{
    std::vector<std::string> arguments;
    for (char** a = command; *a; ++a)
        arguments.emplace_back(*a);
    const ChildRun run = runChild(arguments);
    std::printf("%.6f %ld\n", run.seconds, run.maxRssKilobytes);
    return 0;
}

ChildRun measured(const std::vector<std::string>& command)
{
    std::vector<std::string> arguments {"/proc/self/exe", "--measure"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    ChildRun run = runChild(arguments, true);
    const size_t last = run.output.rfind('\n', run.output.size() - 2);
    const std::string tail = last == std::string::npos ? run.output : run.output.substr(last + 1);
    if (std::sscanf(tail.c_str(), "%lf %ld", &run.seconds, &run.maxRssKilobytes) != 2)
        fail("unexpected output of a measured run: " + run.output);
    run.output.resize(last == std::string::npos ? 0 : last + 1);
    return run;
}

void reportPeakMemory()
{
    const double bitmapRgba = photoWidth * double(photoHeight) * 4 / 1024; // KiB
    const double bitmapRgb = photoWidth * double(photoHeight) * 3 / 1024;
    const ChildRun pipeline = measured({"/proc/self/exe", "--peak-memory", photoPath});
    long startRss = 0, highWater = 0;
    size_t bodyBytes = 0;
    if (std::sscanf(pipeline.output.c_str(), "%ld %ld %zu", &startRss, &highWater, &bodyBytes) != 3)
        fail("unexpected output of the peak memory run: " + pipeline.output);
    const long growth = highWater - startRss;
    const ChildRun vips = measured(vipsCommand());

    std::printf("\nPeak memory (resident set, KiB; the decoded photo is %.0f as RGBA, %.0f as RGB)\n", bitmapRgba, bitmapRgb);
    std::printf("  capture pipeline, growth over the process at start: %ld (%.2f x the RGBA bitmap, %.2f x the RGB bitmap)\n",
                growth, growth / bitmapRgba, growth / bitmapRgb);
    std::printf("  capture pipeline process, whole:                    %ld (%ld at start)\n", pipeline.maxRssKilobytes, startRss);
    std::printf("  vips resize process, whole:                         %ld\n", vips.maxRssKilobytes);
    std::printf("  request body: %zu bytes\n", bodyBytes);
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        fail("cannot write " + path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--peak-memory") == 0)
        return peakMemoryRun(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "--measure") == 0)
        return measureRun(argv + 2);

    // Text in the photo needs fonts, which need a GUI application object.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication application(argc, argv);

    if (argc == 3 && std::strcmp(argv[1], "--write-photo") == 0) {
        writeFile(argv[2], bench::syntheticPhotoJpeg(photoWidth, photoHeight, photoQuality));
        return 0;
    }

    std::string scratch = (std::filesystem::temp_directory_path() / "bench_capture_XXXXXX").string();
    if (!mkdtemp(scratch.data()))
        fail("cannot make a scratch folder");
    scratchDirectory = scratch;
    photoPath = scratchDirectory + "/photo.jpg";
    const std::string photo = bench::syntheticPhotoJpeg(photoWidth, photoHeight, photoQuality);
    writeFile(photoPath, photo);
    std::printf("photo: %d x %d, JPEG quality %d, %zu bytes\n", photoWidth, photoHeight, photoQuality, photo.size());

    benchmark::Initialize(&argc, argv);
    auto ms = [](benchmark::internal::Benchmark* b, double minTime = 2.0) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(minTime);
    };
    ms(benchmark::RegisterBenchmark("CaptureVersusVips", CaptureVersusVips), 10.0);
    ms(benchmark::RegisterBenchmark("CapturePipeline/kit", CapturePipelineKit));
    ms(benchmark::RegisterBenchmark("CapturePipeline/qt_image_classes", CapturePipelineQtImageClasses));
    ms(benchmark::RegisterBenchmark("VipsResize", VipsResize));
    ms(benchmark::RegisterBenchmark("Step/load_and_reduce", StepLoadAndReduce));
    ms(benchmark::RegisterBenchmark("Step/base64String3", StepBase64String3));
    ms(benchmark::RegisterBenchmark("Step/request_body", StepRequestBody));
    // Decoding the photo; encoding the 2048 × 2048 bitmap. At quality 85 both
    // encoders subsample colour (4:2:0); at 100 Qt still does, libjpeg here does not (4:4:4).
    ms(benchmark::RegisterBenchmark("Codec/decode/qt", CodecDecodeQt));
    ms(benchmark::RegisterBenchmark("Codec/decode/libjpeg_full", CodecDecodeLibjpeg)->Arg(1));
    ms(benchmark::RegisterBenchmark("Codec/decode/libjpeg_reduced", CodecDecodeLibjpeg)->Arg(0));
    ms(benchmark::RegisterBenchmark("Codec/encode/qt", CodecEncodeQt)->Arg(85)->Arg(100));
    ms(benchmark::RegisterBenchmark("Codec/encode/libjpeg", CodecEncodeLibjpeg)->Arg(85)->Arg(100));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    reportPeakMemory();
    std::filesystem::remove_all(scratchDirectory);
    return 0;
}
