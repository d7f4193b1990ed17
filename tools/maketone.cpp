// maketone: writes the short chime the program plays when a bank coordination's balances agree.
//
//   maketone OUT.wav   a 16-bit mono PCM file of two rising notes (about a third of a second);
//                      exit 0 when written, 1 when the file could not be written, 2 on a usage
//                      error.
// The build runs it to put media/ir_end.wav into the program folder.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 22050;

void put16(std::vector<char>& out, std::uint16_t v)
{
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
}

void put32(std::vector<char>& out, std::uint32_t v)
{
    put16(out, std::uint16_t(v & 0xffff));
    put16(out, std::uint16_t(v >> 16));
}

// A note with a soft start and a decaying end, added to samples from sample `from`.
void addNote(std::vector<double>& samples, int from, double hz, double seconds)
{
    const int n = int(seconds * kRate);
    for (int i = 0; i < n && from + i < int(samples.size()); ++i) {
        const double t = double(i) / kRate;
        const double attack = std::min(1.0, i / (0.005 * kRate));
        const double decay = std::exp(-5.0 * t / seconds);
        samples[from + i] += 0.35 * attack * decay * std::sin(2 * std::numbers::pi * hz * t);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: maketone OUT.wav\n");
        return 2;
    }
    std::vector<double> samples(int(0.36 * kRate), 0.0);
    addNote(samples, 0, 880.0, 0.18);
    addNote(samples, int(0.12 * kRate), 1318.5, 0.24);

    std::vector<char> pcm;
    for (double s : samples)
        put16(pcm, std::uint16_t(std::int16_t(std::lround(std::clamp(s, -1.0, 1.0) * 32767))));
    std::vector<char> wav{'R', 'I', 'F', 'F'};
    put32(wav, std::uint32_t(36 + pcm.size()));
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '})
        wav.push_back(c);
    put32(wav, 16);                 // format chunk size
    put16(wav, 1);                  // PCM
    put16(wav, 1);                  // mono
    put32(wav, kRate);
    put32(wav, kRate * 2);          // bytes per second
    put16(wav, 2);                  // bytes per frame
    put16(wav, 16);                 // bits per sample
    for (char c : {'d', 'a', 't', 'a'})
        wav.push_back(c);
    put32(wav, std::uint32_t(pcm.size()));
    wav.insert(wav.end(), pcm.begin(), pcm.end());

    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(wav.data(), std::streamsize(wav.size()));
    file.close();
    if (!file) {
        std::fprintf(stderr, "maketone: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
