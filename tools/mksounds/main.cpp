// Writes the application's three short wave files (16-bit PCM, mono).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cmath>
#include <vector>

namespace {
// Sample rate in Hz. With 16-bit mono samples each sample takes 2 bytes, so the byte rate written
// in the header is Rate * 2.
constexpr int Rate = 22050;

struct Note {
    double freq;
    double seconds;
};

// Appends the notes one after another, each lasting int(seconds * Rate) samples, so 0.12 s gives
// 2646 samples. A note with freq 0 gives silence of its length.
std::vector<qint16> render(const std::vector<Note> &notes)
{
    std::vector<qint16> samples;
    for (const Note &n : notes) {
        const int count = int(n.seconds * Rate);
        for (int i = 0; i < count; ++i) {
            const double t = double(i) / Rate;
            // Short fade in/out so notes do not click.
            const double env = std::min({1.0, t / 0.01, (n.seconds - t) / 0.03});
            // An amplitude of 0.4 of full scale keeps the peaks at about 13106 out of 32767.
            const double v = n.freq > 0 ? std::sin(2 * M_PI * n.freq * t) * 0.4 * env : 0.0;
            samples.push_back(qint16(v * 32767));
        }
    }
    return samples;
}

// Writes a 44-byte header before the samples. The RIFF size is 36 plus the data bytes, and the
// 16-byte fmt chunk holds format 1 (PCM), 1 channel, a block align of 2 and 16 bits per sample.
bool writeWav(const QString &path, const std::vector<qint16> &samples)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    auto u32 = [&](quint32 v) { v = qToLittleEndian(v); f.write(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&](quint16 v) { v = qToLittleEndian(v); f.write(reinterpret_cast<const char *>(&v), 2); };
    const quint32 dataSize = quint32(samples.size() * 2);
    f.write("RIFF", 4); u32(36 + dataSize); f.write("WAVE", 4);
    f.write("fmt ", 4); u32(16); u16(1); u16(1); u32(Rate); u32(Rate * 2); u16(2); u16(16);
    f.write("data", 4); u32(dataSize);
    // Each signed sample goes out through its unsigned 16-bit pattern, which gives the same
    // little-endian two's-complement bytes.
    for (qint16 s : samples) u16(quint16(s));
    // Write errors are checked only here, once, through the file's error state.
    return f.error() == QFile::NoError;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The folder defaults to "son", relative to the working directory, and mkpath creates it with
    // any missing parents.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("son");
    QDir().mkpath(dir);
    // The && chain stops at the first file that fails, so the later files are not written, and any
    // failure gives status 1.
    bool ok = writeWav(dir + QStringLiteral("/succes.wav"), render({{880, 0.12}, {1318.5, 0.2}}))
              && writeWav(dir + QStringLiteral("/echec.wav"), render({{220, 0.18}, {0, 0.05}, {196, 0.3}}))
              && writeWav(dir + QStringLiteral("/ouverture.wav"),
                          render({{523.25, 0.12}, {659.25, 0.12}, {783.99, 0.12}, {1046.5, 0.3}}));
    return ok ? 0 : 1;
}
