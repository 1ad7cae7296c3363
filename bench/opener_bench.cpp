// The reader's cost against its floor. Opening a sealed file (Base64, the private-key
// operations, the zero fill, the JSON) against OpenSSL's raw private-key operations alone
// on the same blocks, blinded as the reader's are; mbed TLS's, which the Windows reader
// uses, beside them. And --json's many files on one thread against one per core.
#include <benchmark/benchmark.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/rsa.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "activation/base64.h"
#include "activation/document.h"
#include "activation/fingerprint.h"
#include "activation/sealing.h"
#include "activation/sealing_keys.h"
#include "reader/many_files.h"
#include "reader/opener.h"
#include "tests/support/opener_support.h"

namespace {

std::string ReadOrEmpty(const char* path) {
  std::string content;
  ReadWholeFile(path, &content);
  return content;
}

const std::string& PrivateKeyPem() {
  static const std::string pem =
      ReadOrEmpty(QUORVIN_FIXTURES_DIR "/keys/dev-builtin-sealing-private.pem");
  return pem;
}

std::string Fingerprint(const std::string& text) {
  char fingerprint[kFingerprintTextSize];
  ComputeFingerprint(text.data(), static_cast<uint32_t>(text.size()), fingerprint);
  return fingerprint;
}

// A document of the given number of blocks: a machine with one disk fills four; more disk
// serials fill up to the longest the program seals.
std::string DocumentOfBlocks(std::size_t blocks) {
  ActivationDocumentValues values;
  values.macAddress = "66-77-88-99-AA-BB";
  values.deviceFingerPrint = Fingerprint(values.macAddress);
  values.firstMacAddress = "00-11-22-33-44-55";
  values.firstDeviceFinger = Fingerprint(values.firstMacAddress);
  values.osVersion = "Windows 10.0";
  values.cpuModel = "Intel(R) Core(TM) i5-4590 CPU @ 3.30GHz";
  values.memoryInfo = "7.88GB";
  values.diskInfo = "Z4Y0ABCD\r\n";
  std::string document = BuildActivationDocument(values);
  while (document.size() <= (blocks - 1) * kSealBlockSize) {
    values.diskInfo += "X";
    document = BuildActivationDocument(values);
  }
  return document.size() <= blocks * kSealBlockSize ? document : std::string();
}

// The file the program would write for a document of that many blocks.
const std::string& SealedFile(std::size_t blocks) {
  static std::map<std::size_t, std::string> files;
  std::string& file = files[blocks];
  if (file.empty()) {
    const std::string pem = ReadOrEmpty(QUORVIN_DEV_PUBLIC_KEY);
    char slot[kSealingKeySlotSize] = {};
    std::memcpy(slot, pem.data(), pem.size() < sizeof slot ? pem.size() : sizeof slot - 1);
    std::vector<char> out(kSealedTextSize, '\0');
    SealDocumentWithKey(slot, DocumentOfBlocks(blocks).c_str(), out.data());
    file = out.data();
  }
  return file;
}

// A folder of its own for the files the benchmarks read, removed at exit.
class CBenchFolder {
 public:
  CBenchFolder() {
    m_path = std::filesystem::temp_directory_path() /
             ("quorvin-open-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(m_path);
  }
  ~CBenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  // Writes content to name and gives its path (empty when it cannot be written).
  std::string Write(const std::string& name, const std::string& content) const {
    const std::string path = (m_path / name).string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return std::string();
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    return std::fclose(file) == 0 && written ? path : std::string();
  }

 private:
  std::filesystem::path m_path;
};

const CBenchFolder& Folder() {
  static const CBenchFolder folder;
  return folder;
}

std::unique_ptr<CPrivateKey> LoadKey(benchmark::State& state) {
  std::unique_ptr<CPrivateKey> key;
  if (LoadPrivateKey(PrivateKeyPem(), &key) != OpenStatus::kOpened) {
    state.SkipWithError("key not loaded");
  }
  return key;
}

// What --json does per file once the key is loaded: read the file, open it.
void OpenReader(benchmark::State& state) {
  const std::string path =
      Folder().Write(std::to_string(state.range(0)) + "-blocks.txt", SealedFile(state.range(0)));
  const std::unique_ptr<CPrivateKey> key = LoadKey(state);
  if (key == nullptr) return;
  const std::unique_ptr<CBlockOpener> opener = key->NewBlockOpener();
  for (auto _ : state) {
    std::string text;
    OpenedDocument opened;
    if (ReadSealedFile(path, &text) != OpenStatus::kOpened ||
        OpenSealedText(text, *opener, &opened) != OpenStatus::kOpened) {
      state.SkipWithError("file not opened");
      break;
    }
    benchmark::DoNotOptimize(opened);
  }
  state.SetItemsProcessed(state.iterations());
}

// The same with two keys, the file's own second: its first block is tried with the other
// key first, and only the first block.
void OpenReaderTwoKeys(benchmark::State& state) {
  const std::string path =
      Folder().Write(std::to_string(state.range(0)) + "-blocks.txt", SealedFile(state.range(0)));
  std::unique_ptr<CPrivateKey> other;
  const std::unique_ptr<CPrivateKey> key = LoadKey(state);
  if (key == nullptr ||
      LoadPrivateKey(ReadOrEmpty(QUORVIN_FIXTURES_DIR "/keys/dev-other-sealing-private.pem"),
                     &other) != OpenStatus::kOpened) {
    state.SkipWithError("key not loaded");
    return;
  }
  const std::unique_ptr<CBlockOpener> first = other->NewBlockOpener();
  const std::unique_ptr<CBlockOpener> second = key->NewBlockOpener();
  const std::vector<CBlockOpener*> openers = {first.get(), second.get()};
  for (auto _ : state) {
    std::string text;
    OpenedDocument opened;
    if (ReadSealedFile(path, &text) != OpenStatus::kOpened ||
        OpenSealedText(text, openers, &opened) != OpenStatus::kOpened) {
      state.SkipWithError("file not opened");
      break;
    }
    benchmark::DoNotOptimize(opened);
  }
  state.SetItemsProcessed(state.iterations());
}

// What the single-file command does: the key parsed for every file.
void OpenReaderParsingKey(benchmark::State& state) {
  const std::string& file = SealedFile(state.range(0));
  for (auto _ : state) {
    OpenedDocument opened;
    if (OpenSealedText(file, PrivateKeyPem(), &opened) != OpenStatus::kOpened) {
      state.SkipWithError("file not opened");
      break;
    }
    benchmark::DoNotOptimize(opened);
  }
  state.SetItemsProcessed(state.iterations());
}

std::string SealedBlocks(std::size_t blocks) {
  std::string sealed;
  DecodeBase64(SealedFile(blocks), &sealed);
  return sealed;
}

// The floor: OpenSSL's raw private-key operation on each block, blinding on (its default).
void OpenSslPrivateOps(benchmark::State& state) {
  const std::string sealed = SealedBlocks(state.range(0));
  BIO* bio = BIO_new_mem_buf(PrivateKeyPem().data(), static_cast<int>(PrivateKeyPem().size()));
  RSA* rsa = PEM_read_bio_RSAPrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (rsa == nullptr) {
    state.SkipWithError("key not loaded");
    return;
  }
  unsigned char plain[kSealBlockSize];
  for (auto _ : state) {
    for (std::size_t offset = 0; offset < sealed.size(); offset += kSealBlockSize) {
      if (RSA_private_decrypt(kSealBlockSize,
                              reinterpret_cast<const unsigned char*>(sealed.data()) + offset, plain,
                              rsa, RSA_NO_PADDING) != kSealBlockSize) {
        state.SkipWithError("block not opened");
        break;
      }
      benchmark::DoNotOptimize(plain);
    }
  }
  RSA_free(rsa);
  state.SetItemsProcessed(state.iterations());
}

// The same with mbed TLS's blinded private operation, as the Windows reader opens blocks.
void MbedPrivateOps(benchmark::State& state) {
  const std::string sealed = SealedBlocks(state.range(0));
  mbedtls_pk_context pk;
  mbedtls_entropy_context entropy;
  mbedtls_ctr_drbg_context drbg;
  mbedtls_pk_init(&pk);
  mbedtls_entropy_init(&entropy);
  mbedtls_ctr_drbg_init(&drbg);
  if (mbedtls_pk_parse_key(&pk, reinterpret_cast<const unsigned char*>(PrivateKeyPem().c_str()),
                           PrivateKeyPem().size() + 1, nullptr, 0) != 0 ||
      mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy, nullptr, 0) != 0) {
    state.SkipWithError("key not loaded");
  } else {
    unsigned char plain[kSealBlockSize];
    for (auto _ : state) {
      for (std::size_t offset = 0; offset < sealed.size(); offset += kSealBlockSize) {
        mbedtls_rsa_private(mbedtls_pk_rsa(pk), mbedtls_ctr_drbg_random, &drbg,
                            reinterpret_cast<const unsigned char*>(sealed.data()) + offset, plain);
        benchmark::DoNotOptimize(plain);
      }
    }
  }
  mbedtls_ctr_drbg_free(&drbg);
  mbedtls_entropy_free(&entropy);
  mbedtls_pk_free(&pk);
  state.SetItemsProcessed(state.iterations());
}

// The machine is shared: the fastest repetition is the one least disturbed by others.
double Fastest(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

BENCHMARK(OpenReader)
    ->Arg(4)
    ->Arg(58)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(OpenReaderTwoKeys)
    ->Arg(4)
    ->Arg(58)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(OpenSslPrivateOps)
    ->Arg(4)
    ->Arg(58)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(MbedPrivateOps)
    ->Arg(4)
    ->Arg(58)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(OpenReaderParsingKey)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Fastest);

// --json on 1,000 four-block files with the given number of threads; wall time counts.
void OpenManyFilesJson(benchmark::State& state) {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> written;
    for (int i = 0; i < 1000; ++i) {
      written.push_back(Folder().Write(std::to_string(i) + ".txt", SealedFile(4)));
    }
    return written;
  }();
  const std::unique_ptr<CPrivateKey> key = LoadKey(state);
  if (key == nullptr) return;
  for (auto _ : state) {
    std::size_t bytes = 0;
    const OpenStatus status = OpenManyFiles(
        paths, *key, false, static_cast<unsigned>(state.range(0)), [&](const std::string& line) {
          bytes += line.size() + 1;
          return true;
        });
    if (status != OpenStatus::kOpened) {
      state.SkipWithError("not every file opened");
      break;
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(paths.size()));
}

BENCHMARK(OpenManyFilesJson)
    ->Arg(1)
    ->Arg(std::thread::hardware_concurrency())
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);

}  // namespace

BENCHMARK_MAIN();
