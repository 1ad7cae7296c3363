// Own MD5, Base64 and sealing against the libraries' code on the same inputs.
#include <benchmark/benchmark.h>
#include <mbedtls/base64.h>
#include <mbedtls/md5.h>
#include <mbedtls/pk.h>
#include <mbedtls/rsa.h>
#include <openssl/md5.h>

#include <cstring>
#include <string>
#include <vector>

#include "activation/base64.h"
#include "activation/md5.h"
#include "activation/sealing.h"
#include "activation/sealing_keys.h"

namespace {

// Fills each byte with i * 131 + 7 cut to its low eight bits; for example, i = 2 gives 269, which
// is stored as 13. The inputs are the same on every run and identical for all three MD5
// contenders.
std::vector<uint8_t> PatternBytes(std::size_t length) {
  std::vector<uint8_t> bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 131 + 7);
  return bytes;
}

// A document of printable ASCII, so that every block lies below the modulus.
std::string PatternDocument(std::size_t length) {
  std::string document(length, ' ');
  // Characters run from '!' up through 89 places past it, then wrap: i = 90 gives '!' again.
  for (std::size_t i = 0; i < length; ++i) document[i] = static_cast<char>('!' + i % 90);
  return document;
}

// 1,048,576 bytes, the long input beside the 17-byte short one.
constexpr std::size_t kMiB = 1 << 20;

void Md5Own(benchmark::State& state) {
  const std::vector<uint8_t> input = PatternBytes(state.range(0));
  uint8_t digest[16];
  for (auto _ : state) {
    // The length is cast to uint32_t; both sizes used, 17 and kMiB, fit easily.
    ComputeMd5(input.data(), static_cast<uint32_t>(input.size()), digest);
    benchmark::DoNotOptimize(digest);
  }
  // Setting the bytes processed lets the library report throughput, so the three MD5 rows compare
  // in bytes per second.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Md5OpenSsl(benchmark::State& state) {
  const std::vector<uint8_t> input = PatternBytes(state.range(0));
  unsigned char digest[16];
  for (auto _ : state) {
    MD5(input.data(), input.size(), digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Md5Mbed(benchmark::State& state) {
  const std::vector<uint8_t> input = PatternBytes(state.range(0));
  unsigned char digest[16];
  for (auto _ : state) {
    mbedtls_md5_ret(input.data(), input.size(), digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// 17 bytes plus MD5 padding fits one 64-byte block, so it measures call overhead; 1 MiB measures
// the compression loop.
BENCHMARK(Md5Own)->Arg(17)->Arg(kMiB);
BENCHMARK(Md5OpenSsl)->Arg(17)->Arg(kMiB);
BENCHMARK(Md5Mbed)->Arg(17)->Arg(kMiB);

constexpr std::size_t kBase64Input = 78 * kSealBlockSize;  // 9,984 bytes
// Base64 text size: whole groups of three input bytes, each becoming four characters, plus one for
// the terminator. For 9,984 bytes, (9,986 / 3) * 4 + 1 = 13,313.
constexpr std::size_t kBase64Text = (kBase64Input + 2) / 3 * 4 + 1;

void Base64Own(benchmark::State& state) {
  const std::vector<uint8_t> input = PatternBytes(kBase64Input);
  std::vector<char> text(kBase64Text);
  for (auto _ : state) {
    // ClobberMemory makes the writes into text count as observed, so the encoding cannot be
    // dropped.
    benchmark::DoNotOptimize(Base64Encode(text.data(), input.data(), kBase64Input, kBase64Text));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBase64Input);
}

void Base64Mbed(benchmark::State& state) {
  const std::vector<uint8_t> input = PatternBytes(kBase64Input);
  std::vector<unsigned char> text(kBase64Text);
  for (auto _ : state) {
    size_t written = 0;
    // mbed TLS counts a terminating zero in the buffer length, which the extra byte in kBase64Text
    // leaves room for.
    benchmark::DoNotOptimize(
        mbedtls_base64_encode(text.data(), text.size(), &written, input.data(), input.size()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBase64Input);
}

BENCHMARK(Base64Own);
BENCHMARK(Base64Mbed);

constexpr std::size_t kLongestSealed = kMaxSealedBlocks * kSealBlockSize;  // 7,424 bytes

void SealOwn(benchmark::State& state) {
  const std::string document = PatternDocument(kLongestSealed);
  std::vector<char> out(kSealedTextSize);
  for (auto _ : state) {
    // Zeroing before each seal means the strlen check after the loop sees only the last seal's
    // text, not leftovers.
    std::memset(out.data(), 0, out.size());
    SealDocument(document.c_str(), out.data());
    benchmark::ClobberMemory();
  }
  // Checked once after timing, so it adds nothing per iteration; a wrong length marks the run as
  // an error rather than reporting a time.
  if (std::strlen(out.data()) != 9900) state.SkipWithError("document was not sealed");
}

// What sealing cannot do without: one key parse and one public-key operation per block.
void SealFloor(benchmark::State& state) {
  const std::string document = PatternDocument(kLongestSealed);
  std::vector<unsigned char> sealed(kLongestSealed);
  for (auto _ : state) {
    mbedtls_pk_context pk;
    mbedtls_pk_init(&pk);
    unsigned char slot[kSealingKeySlotSize];
    // The key is copied and parsed inside the loop, so every iteration pays one parse as a seal
    // would.
    std::memcpy(slot, BuiltInServerSealingKey, sizeof slot);
    if (mbedtls_pk_parse_public_key(&pk, slot, sizeof slot) != 0) {
      state.SkipWithError("key not parsed");
      // A parse failure stops the loop at once; nothing below would have a key.
      break;
    }
    mbedtls_rsa_context* rsa = mbedtls_pk_rsa(pk);
    // One raw public-key operation per block, with no padding, writing each result at the same
    // offset in sealed.
    for (std::size_t offset = 0; offset < kLongestSealed; offset += kSealBlockSize) {
      mbedtls_rsa_public(rsa, reinterpret_cast<const unsigned char*>(document.data()) + offset,
                         sealed.data() + offset);
    }
    // Freed every iteration because pk is initialised again at the top of the next.
    mbedtls_pk_free(&pk);
    benchmark::ClobberMemory();
  }
}

// Both sealing rows report in microseconds so they line up side by side.
BENCHMARK(SealOwn)->Unit(benchmark::kMicrosecond);
BENCHMARK(SealFloor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
