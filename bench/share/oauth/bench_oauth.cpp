// What a sign-in client costs an upload: signing a request with ten parameters
// (target under 50 µs), and a multipart body around a 20 MB photo (target under
// 20 ms, with no copy of the photo's bytes beside the body: the memory the process
// takes on while the body is made stays within the body's size and 2 MB).
#include "LvBench.h"
#include "../../ProcessMemory.h"

#include "OAuth1.h"
#include "RequestBodyBuilder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The names run down from field9 to field0, so the sorting that OAuth 1 signing asks for has
// something to do, and the spaces, & and ü in the values need percent-encoding.
QList<OAuth::RequestParameter> tenParameters()
{
    QList<OAuth::RequestParameter> params;
    for (int i = 0; i < 10; ++i)
        params.append({QStringLiteral("field%1").arg(9 - i), QStringLiteral("value with spaces & marks %1 ü").arg(i)});
    return params;
}

QByteArray photoBytes()
{
    // Made on the first call and shared afterwards, so later callers neither wait for the
    // generator nor hold a second 20 MB.
    static QByteArray bytes = [] {
        QByteArray b(20 * 1000 * 1000, Qt::Uninitialized);
        QRandomGenerator generator(7);
        // 20000000 bytes are exactly 5000000 words, so no byte of the uninitialized array is left
        // unset; the fixed seed gives the same photo in each run.
        generator.fillRange(reinterpret_cast<quint32 *>(b.data()), b.size() / 4);
        return b;
    }();
    return bytes;
}

OAuth::OAuth1 &client()
{
    // Set up once and never deleted, so its setup falls in the first signature alone and no
    // destructor runs after the application object is gone.
    static OAuth::OAuth1 *made = [] {
        auto *c = new OAuth::OAuth1;
        c->setClientId(QStringLiteral("consumer-key-0123456789"));
        c->setClientSecret(QStringLiteral("consumer-secret-0123456789abcdef"));
        c->setAccessToken(QStringLiteral("123456-access-token-abcdefghijklmnopqrstuvwxyz"));
        c->setAccessTokenSecret(QStringLiteral("access-token-secret-abcdefghijklmnopqrstuvwxyz"));
        return c;
    }();
    return *made;
}

// Signs and builds the header without sending anything.
QByteArray signOnce(const QList<OAuth::RequestParameter> &params)
{
    const QUrl url(QStringLiteral("https://api.example.net/1.1/statuses/update_with_media.json"));
    return OAuth::OAuth1::buildAuthorizationHeader(client().signParameters(
        url, QNetworkAccessManager::PostOperation, params, client().accessToken(), client().accessTokenSecret(),
        QString()));
}

QByteArray multipartOnce(const QByteArray &photo)
{
    OAuth::RequestBodyBuilder body(true);
    body.addParameter(QStringLiteral("status"), QStringLiteral("A photo"));
    body.addParameter(QStringLiteral("media[]"), QStringLiteral("photo.jpg"), photo);
    return body.data();
}

void BM_SignTenParameters(benchmark::State &state)
{
    const auto params = tenParameters();
    for (auto _ : state)
        benchmark::DoNotOptimize(signOnce(params));
}
BENCHMARK(BM_SignTenParameters)->Unit(benchmark::kMicrosecond);

void BM_Multipart20MB(benchmark::State &state)
{
    // Fetched ahead of the loop to keep the generator out of the timing.
    const QByteArray photo = photoBytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(multipartOnce(photo));
}
BENCHMARK(BM_Multipart20MB)->Unit(benchmark::kMillisecond);

// The median of runs calls of run, in the unit's scale.
template<typename F> double medianOf(int runs, double scale, F run)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        // scale is the nanoseconds in one unit: 42500 ns at 1e3 gives 42.5 µs.
        times.push_back(double(timer.nsecsElapsed()) / scale);
    }
    std::sort(times.begin(), times.end());
    // Needs at least one run. An odd count has a true middle: 21 runs take index 10, with ten
    // times on either side.
    return times[times.size() / 2];
}

} // namespace

LV_BENCH_MAIN(argc, argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    const auto params = tenParameters();
    // The bounds are checked against these medians, measured apart from the benchmark library's
    // own runs.
    const double signUs = medianOf(2001, 1e3, [&] { benchmark::DoNotOptimize(signOnce(params)); });
    const QByteArray photo = photoBytes();
    const double bodyMs = medianOf(21, 1e6, [&] { benchmark::DoNotOptimize(multipartOnce(photo)); });

    // Comes after the medians, whose bodies would otherwise count in the peak. The photo is
    // already resident, so it belongs to the starting figure.
    ProcessMemory::resetPeak();
    const qint64 before = ProcessMemory::statusKb("VmRSS:");
    qint64 bodyBytes = 0;
    {
        const QByteArray body = multipartOnce(photo);
        bodyBytes = body.size();
    }
    // The body is freed by now, but VmHWM is a high-water mark and still shows it.
    const qint64 peak = ProcessMemory::statusKb("VmHWM:");
    // From 60000 kB to a peak of 80000 kB is 19.53 MB; less 19.07 MB for a body of 20000000 bytes,
    // 0.46 MB remains.
    const double beyondMb = double(peak - before) / 1024.0 - double(bodyBytes) / (1024.0 * 1024.0);
    std::printf("sign 10 parameters: %.1f us; 20 MB multipart body: %.2f ms; memory beyond the body: %.2f MB\n", signUs,
                bodyMs, beyondMb);
    LvBench::boundRow("sign a request with 10 parameters", signUs, "us", 50);
    LvBench::boundRow("multipart body of a 20 MB photo", bodyMs, "ms", 20);
    // A negative reading is no measurement, so 1e9 makes the row miss its bound instead of meeting
    // it by chance.
    LvBench::boundRow("memory beyond the body while it is made", before < 0 || peak < 0 ? 1e9 : beyondMb, "MB", 2);
    return 0;
}
