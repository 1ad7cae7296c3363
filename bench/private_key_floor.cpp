// The floor of a many-file run as a whole process: what any reader of these uploads must do
// and nothing more. It reads every regular file of FOLDER, decodes its Base64 and makes one
// blinded raw RSA private-key operation (OpenSSL's, as the reader's) per block, on THREADS
// threads, each with its own copy of the key, taking the files in turn; no JSON, no lines.
//   quorvin_private_key_floor KEY.pem FOLDER [THREADS]
// Prints the number of blocks opened. Timed beside `quorvin-open --json` on the same folder.
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "activation/base64.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: quorvin_private_key_floor KEY.pem FOLDER [THREADS]\n", stderr);
    return 64;
  }
  std::FILE* keyFile = std::fopen(argv[1], "r");
  EVP_PKEY* key =
      keyFile != nullptr ? PEM_read_PrivateKey(keyFile, nullptr, nullptr, nullptr) : nullptr;
  if (keyFile != nullptr) std::fclose(keyFile);
  if (key == nullptr) return 6;
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(argv[2])) {
    if (entry.is_regular_file()) paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  const unsigned threads = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> blocks{0};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < std::max(threads, 1u); ++t) {
    workers.emplace_back([&] {
      EVP_PKEY* copy = EVP_PKEY_dup(key);
      EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_pkey(nullptr, copy, nullptr);
      if (context == nullptr || EVP_PKEY_decrypt_init(context) != 1 ||
          EVP_PKEY_CTX_set_rsa_padding(context, RSA_NO_PADDING) != 1) {
        std::abort();
      }
      std::string text, sealed;
      unsigned char out[128];
      for (std::size_t i; (i = next++) < paths.size();) {
        std::ifstream file(paths[i], std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (!DecodeBase64(text, &sealed)) continue;
        for (std::size_t at = 0; at + 128 <= sealed.size(); at += 128) {
          std::size_t length = sizeof out;
          if (EVP_PKEY_decrypt(context, out, &length,
                               reinterpret_cast<const unsigned char*>(sealed.data() + at),
                               128) == 1) {
            ++blocks;
          } else {
            ERR_clear_error();
          }
        }
      }
      EVP_PKEY_CTX_free(context);
      EVP_PKEY_free(copy);
    });
  }
  for (std::thread& worker : workers) worker.join();
  EVP_PKEY_free(key);
  std::printf("%zu blocks\n", blocks.load());
  return 0;
}
