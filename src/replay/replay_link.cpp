/*
 * Turns a replay into the fragment of a link, and the fragment back into the replay's text. Going
 * out, Packer appends the fields to one byte string, which ToBase64Url writes six bits to a
 * character; coming back, FromBase64Url restores the bytes and Unpacker reads them in the same
 * order. Nothing in the bytes names a field, so ReplayToLinkFragment and
 * ReplayTextFromLinkFragment must go through the fields in step, and a change to one needs its
 * match in the other.
 */
#include "replay/replay_link.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>

#include "game/play_log.h"

// The packed form, before it is written in the address's own characters (base64url, no
// padding):
//   format (1), rules version, mode (0 Classic, 1 HardMode, 2 Daily), score, finished (0 or 1),
//   the number of stretches, and for each: seed, draws, the start's text (its length, then its
//   bytes), the number of inputs, each as the frames since the one before and a code (an
//   input's number, or an answer, or a repeat delay followed by its milliseconds), and the
//   stretch's frames.
// Numbers are unsigned LEB128; signed ones are zigzagged first, so that whatever the recorder
// kept comes back as it was, and the replay's own reader judges it.
namespace {

constexpr uint8_t kFormat = 1;
// These codes share a byte with the inputs' numbers. The assertion keeps every input below 0x40;
// one numbered 0x40 would be read back as a refused answer.
constexpr uint8_t kAnswerRefused = 0x40;
constexpr uint8_t kAnswerEarned = 0x41;
constexpr uint8_t kRepeatDelay = 0x42;
static_assert(kPlayInputCount < kAnswerRefused);

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
// become 0, 1, 2, 3. For -3 the shift gives -6, and the mask of all ones flips it to 5.
uint64_t Zigzag(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}

// For 5 the shift gives 2, and the low bit makes a mask of all ones that flips it back to -3.
int64_t Unzigzag(uint64_t v) {
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

class Packer {
public:
    void Byte(uint8_t b) { bytes.push_back(static_cast<char>(b)); }
    // Seven bits go into each byte, lowest first, and the top bit says that more follow. 300 is
    // written as 0xAC 0x02: the low seven bits with the top bit set, then 300 >> 7.
    void Number(uint64_t v) {
        while (v >= 0x80) {
            Byte(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        Byte(static_cast<uint8_t>(v));
    }
    void Signed(int64_t v) { Number(Zigzag(v)); }
    void Text(std::string_view s) {
        Number(s.size());
        bytes += s;
    }
    const std::string& Bytes() const { return bytes; }

private:
    std::string bytes;
};

// Reads from a view it does not own, so the string behind it has to outlive both the reader and
// the views Text returns.
class Unpacker {
public:
    explicit Unpacker(std::string_view bytes) : bytes(bytes) {}

    uint8_t Byte() {
        if (at >= bytes.size()) throw Cut();
        return static_cast<uint8_t>(bytes[at++]);
    }
    // Takes ten bytes at most, at shifts 0 to 63; a tenth that still asks for more is refused.
    uint64_t Number() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = Byte();
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if ((b & 0x80) == 0) return v;
        }
        throw Broken("a number runs past 64 bits");
    }
    int64_t Signed() { return Unzigzag(Number()); }
    // A count of things that each take at least `each` bytes: more than the bytes left hold
    // is no count of this link's.
    uint64_t Count(size_t each) {
        const uint64_t n = Number();
        // Dividing the bytes left, rather than multiplying the count, cannot overflow on a huge
        // count. With 9 bytes left and 2 for each thing, 4 passes and 5 throws.
        if (n > (bytes.size() - at) / each) throw Cut();
        return n;
    }
    std::string_view Text() {
        const auto n = static_cast<size_t>(Count(1));  // no more than the bytes left
        const std::string_view s = bytes.substr(at, n);
        at += n;
        return s;
    }
    bool Done() const { return at == bytes.size(); }

    static ReplayError Broken(std::string_view why) {
        return ReplayError(fmt::format("the link holds no replay the game can read: {}", why));
    }
    static ReplayError Cut() { return Broken("it is cut short"); }

private:
    std::string_view bytes;
    size_t at = 0;
};

// One byte gives two characters, two give three and three give four, which is what the reserve
// rounds up to. Old bits may run off the top of `bits`, as no more than the low 12 are still
// needed.
std::string ToBase64Url(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    uint32_t bits = 0;
    int held = 0;
    for (const char c : bytes) {
        bits = (bits << 8) | static_cast<uint8_t>(c);
        held += 8;
        while (held >= 6) {
            held -= 6;
            out += kAlphabet[(bits >> held) & 0x3f];
        }
    }
    if (held > 0) out += kAlphabet[(bits << (6 - held)) & 0x3f];
    return out;
}

// Bits left at the end are too few for a byte and are dropped: two characters hold 12 bits, which
// are one byte and the 4 zeros ToBase64Url padded it with.
std::string FromBase64Url(std::string_view text) {
    std::array<int8_t, 256> value{};
    value.fill(-1);
    for (size_t i = 0; i < kAlphabet.size(); ++i) {
        value[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    }
    std::string out;
    out.reserve(text.size() * 3 / 4);
    uint32_t bits = 0;
    int held = 0;
    for (const char c : text) {
        const int8_t v = value[static_cast<uint8_t>(c)];
        if (v < 0) {
            throw Unpacker::Broken(fmt::format(
                "it has a character (code {}) no link of a replay has", static_cast<uint8_t>(c)));
        }
        bits = (bits << 6) | static_cast<uint32_t>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out += static_cast<char>((bits >> held) & 0xff);
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> ReplayToLinkFragment(const Replay& replay) {
    Packer p;
    p.Byte(kFormat);
    p.Number(static_cast<uint64_t>(kReplayRulesVersion));
    // The daily flag is asked first, because a day's game also has a mode, Classic, and would be
    // packed as that.
    p.Byte(replay.daily ? 2 : replay.mode == GameMode::HardMode ? 1 : 0);
    p.Signed(replay.score);
    p.Byte(replay.finished ? 1 : 0);
    p.Number(replay.segments.size());
    for (const ReplaySegment& s : replay.segments) {
        p.Number(s.random.seed);
        p.Number(s.random.draws);
        p.Text(ReplayStartText(s.start));
        p.Number(s.events.size());
        uint32_t last = 0;
        for (const ReplayEvent& e : s.events) {
            // Frames 10, 10 and 25 are packed as 10, 0 and 15, and a step of up to 63 fits in one
            // byte. The step is signed and taken in 64 bits, so a frame lower than the one before
            // does not wrap.
            p.Signed(int64_t{e.frame} - int64_t{last});
            last = e.frame;
            switch (e.kind) {
                case ReplayEvent::Kind::Input:
                    p.Byte(static_cast<uint8_t>(e.input));
                    break;
                case ReplayEvent::Kind::Answer:
                    p.Byte(e.earned ? kAnswerEarned : kAnswerRefused);
                    break;
                case ReplayEvent::Kind::RepeatDelay:
                    p.Byte(kRepeatDelay);
                    p.Signed(e.delayMs);
                    break;
            }
        }
        p.Number(s.frames);
    }
    std::string fragment = std::string(kReplayLinkPrefix) + ToBase64Url(p.Bytes());
    if (fragment.size() > kReplayLinkMaxChars) return std::nullopt;
    return fragment;
}

bool IsReplayLinkFragment(std::string_view fragment) {
    return fragment.starts_with(kReplayLinkPrefix);
}

std::string ReplayTextFromLinkFragment(std::string_view fragment) {
    if (!IsReplayLinkFragment(fragment)) throw Unpacker::Broken("it is no link of a replay");
    if (fragment.size() > kReplayLinkMaxChars) {
        throw Unpacker::Broken(fmt::format("it is longer than the {} characters of any replay's",
                                           kReplayLinkMaxChars));
    }
    const std::string bytes = FromBase64Url(fragment.substr(kReplayLinkPrefix.size()));
    Unpacker u(bytes);
    if (const uint8_t format = u.Byte(); format != kFormat) {
        throw Unpacker::Broken(
            fmt::format("it is of link format {}, and this game reads {}", format, kFormat));
    }
    const uint64_t rules = u.Number();
    const uint8_t mode = u.Byte();
    if (mode > 2) throw Unpacker::Broken("it names no mode of the game");
    const int64_t score = u.Signed();
    const uint8_t finished = u.Byte();
    std::string text =
        fmt::format("{} 1\nrules {}\nmode {}\nscore {}\n{}\n", kReplayMagic, rules,
                    mode == 2 ? std::string_view("Daily")
                              : GameModeName(mode == 1 ? GameMode::HardMode : GameMode::Classic),
                    score, finished != 0 ? "finished" : "in-play");
    // Each stretch packs into at least five bytes, each input into two.
    const uint64_t segments = u.Count(5);
    for (uint64_t i = 0; i < segments; ++i) {
        const uint64_t seed = u.Number();
        const uint64_t draws = u.Number();
        const std::string_view start = u.Text();
        // The text is made of lines, so a break inside the start would bring in lines of its own.
        if (start.find('\n') != std::string_view::npos) {
            throw Unpacker::Broken("a stretch's start runs over more than one line");
        }
        text += fmt::format("segment {} {}\nstart {}\n", seed, draws, start);
        const uint64_t events = u.Count(2);
        int64_t frame = 0;
        for (uint64_t k = 0; k < events; ++k) {
            frame += u.Signed();
            const uint8_t code = u.Byte();
            if (code < kPlayInputCount) {
                text += fmt::format("{} {}\n", frame, PlayInputName(static_cast<PlayInput>(code)));
            } else if (code == kAnswerRefused || code == kAnswerEarned) {
                text += fmt::format("{} answer {}\n", frame,
                                    code == kAnswerEarned ? "earned" : "refused");
            } else if (code == kRepeatDelay) {
                text += fmt::format("{} delay {}\n", frame, u.Signed());
            } else {
                throw Unpacker::Broken(
                    fmt::format("it has an input ({}) the game does not know", code));
            }
        }
        text += fmt::format("end {}\n", u.Number());
        // Text grows well past its packed size: a refused answer on frame 0 takes two bytes in the
        // link and 17 characters here. The size is checked once a stretch, after its inputs are
        // written out.
        if (text.size() > kReplayMaxBytes) {
            throw Unpacker::Broken(fmt::format(
                "it unpacks to more than the {} bytes of any game kept", kReplayMaxBytes));
        }
    }
    if (!u.Done()) throw Unpacker::Broken("it goes on after its last stretch");
    return text;
}
