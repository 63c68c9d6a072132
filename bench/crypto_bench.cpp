// Sealing and opening repository objects, against the raw cost of what they are made
// of: AES-256-CTR plus Poly1305 (OpenSSL) and zstd at level 5. Goals: opening a stored
// blob within 1.3x of raw AES-CTR plus Poly1305; compressing at zstd level 5's own
// speed.
//
// Arguments: blob size in bytes, then 1 for compressible data (text-like, repeats) or
// 0 for random data.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zstd.h>

#include <cstring>
#include <random>

#include "engine1/crypto/crypto.h"

namespace {

using engine1::crypto::Bytes;
using engine1::crypto::Key;

// Times sealing and opening of blobs through the engine's Encrypt and Decrypt, then the same kinds
// of work done directly with OpenSSL and zstd, so that the two can be compared at equal sizes. The
// inputs come from a generator seeded with the size alone, so equal arguments give equal bytes in
// every benchmark, and those that need a key share one random key, made on first use. Input, and
// whatever sealed or compressed form an opening case reads, is prepared before the timed loop.
// Throughput counts plaintext bytes, even where the stored form is smaller.
Bytes Data(size_t n, bool compressible) {
  Bytes b(n);
  std::mt19937_64 rng(n);
  if (!compressible) {
    // Fills whole 8-byte words only, so a tail of n % 8 bytes would stay zero; the sizes
    // registered here, 1 MiB and 8 MiB, have no tail.
    for (size_t i = 0; i + 8 <= n; i += 8) {
      uint64_t x = rng();
      std::memcpy(b.data() + i, &x, 8);
    }
    return b;
  }
  // Words from a small vocabulary: compresses about 3 to 4 times at level 5.
  static const char* words[] = {"backup ", "vault ", "snapshot ", "index ", "pack ", "blob ", "tree ", "key ",
                                "chunk ", "file ", "folder ", "device ", "job ", "restore ", "lock ", "config "};
  size_t i = 0;
  while (i < n) {
    const char* w = words[rng() % 16];
    // Stops at n as well as at the word's end, so the last word may be cut short.
    for (const char* p = w; *p && i < n; p++) b[i++] = static_cast<uint8_t>(*p);
    // About one word in eight is followed by a digit. The words end in a space, so the digit joins
    // the front of the next one, as in "backup 7vault ".
    if (rng() % 8 == 0 && i < n) b[i++] = static_cast<uint8_t>('0' + rng() % 10);
  }
  return b;
}

const Key& BenchKey() {
  static const Key k = engine1::crypto::NewRandomKey();
  return k;
}

void Args(benchmark::internal::Benchmark* b) {
  // Two sizes, 1 MiB and 8 MiB, each with random and with compressible data: four runs per
  // benchmark.
  for (int64_t size : {int64_t{1} << 20, int64_t{8} << 20}) {
    for (int64_t comp : {0, 1}) b->Args({size, comp});
  }
}

void BM_SealStored(benchmark::State& state) {
  Bytes data = Data(static_cast<size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    auto obj = engine1::crypto::Encrypt(BenchKey(), data, false);
    benchmark::DoNotOptimize(obj->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SealStored)->Apply(Args);

void BM_OpenStored(benchmark::State& state) {
  Bytes data = Data(static_cast<size_t>(state.range(0)), state.range(1) != 0);
  Bytes obj = *engine1::crypto::Encrypt(BenchKey(), data, false);
  for (auto _ : state) {
    auto out = engine1::crypto::Decrypt(BenchKey(), obj);
    benchmark::DoNotOptimize(out->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_OpenStored)->Apply(Args);

void BM_SealCompressed(benchmark::State& state) {
  Bytes data = Data(static_cast<size_t>(state.range(0)), state.range(1) != 0);
  size_t size = 0;
  for (auto _ : state) {
    auto obj = engine1::crypto::Encrypt(BenchKey(), data, true);
    size = obj->size();
    benchmark::DoNotOptimize(obj->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  // Plaintext size over the size of the whole sealed object, so 4 would mean that the object takes
  // a quarter of the input.
  state.counters["ratio"] = static_cast<double>(data.size()) / static_cast<double>(size);
}
BENCHMARK(BM_SealCompressed)->Apply(Args);

void BM_OpenCompressed(benchmark::State& state) {
  Bytes data = Data(static_cast<size_t>(state.range(0)), state.range(1) != 0);
  Bytes obj = *engine1::crypto::Encrypt(BenchKey(), data, true);
  for (auto _ : state) {
    auto out = engine1::crypto::Decrypt(BenchKey(), obj);
    benchmark::DoNotOptimize(out->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_OpenCompressed)->Apply(Args);

// The reference: AES-256-CTR of the data into a fresh buffer and Poly1305 over the
// result, straight through OpenSSL (one-time key as the format derives it).
void BM_RawAesCtrPoly1305(benchmark::State& state) {
  Bytes data = Data(static_cast<size_t>(state.range(0)), state.range(1) != 0);
  const Key& k = BenchKey();
  uint8_t iv[16] = {1, 2, 3};
  uint8_t polyKey[32] = {};
  // OpenSSL's POLY1305 takes a 32-byte key: the multiplier r in the first half, the value added at
  // the end in the second.
  std::memcpy(polyKey, k.MAC.R.data(), 16);
  std::memcpy(polyKey + 16, k.MAC.K.data(), 16);
  // Both algorithms are fetched once, outside the loop, because the lookup by name would otherwise
  // be timed in every pass.
  EVP_CIPHER* ctr = EVP_CIPHER_fetch(nullptr, "AES-256-CTR", nullptr);
  EVP_MAC* poly = EVP_MAC_fetch(nullptr, "POLY1305", nullptr);
  for (auto _ : state) {
    Bytes out(data.size());
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    int outl = 0;
    EVP_EncryptInit_ex2(c, ctr, k.Encrypt.bytes.data(), iv, nullptr);
    // CTR turns the block cipher into a stream, so the output is as long as the input and no final
    // call for padding is needed.
    EVP_EncryptUpdate(c, out.data(), &outl, data.data(), static_cast<int>(data.size()));
    EVP_CIPHER_CTX_free(c);
    EVP_MAC_CTX* m = EVP_MAC_CTX_new(poly);
    uint8_t tag[16];
    size_t tagl = 0;
    EVP_MAC_init(m, polyKey, 32, nullptr);
    // The MAC covers the ciphertext, so this has to follow the encryption.
    EVP_MAC_update(m, out.data(), out.size());
    EVP_MAC_final(m, tag, &tagl, sizeof tag);
    EVP_MAC_CTX_free(m);
    benchmark::DoNotOptimize(tag);
    benchmark::DoNotOptimize(out.data());
  }
  EVP_MAC_free(poly);
  EVP_CIPHER_free(ctr);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RawAesCtrPoly1305)->Apply(Args);

void BM_RawZstd5Compress(benchmark::State& state) {
  Bytes data = Data(static_cast<size_t>(state.range(0)), state.range(1) != 0);
  // The worst-case size, so even random data, which does not shrink, fits.
  Bytes out(ZSTD_compressBound(data.size()));
  // One context serves all passes, which spares setting up its working memory each time.
  ZSTD_CCtx* c = ZSTD_createCCtx();
  for (auto _ : state) {
    size_t n = ZSTD_compressCCtx(c, out.data(), out.size(), data.data(), data.size(), 5);
    benchmark::DoNotOptimize(n);
  }
  ZSTD_freeCCtx(c);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RawZstd5Compress)->Apply(Args);

void BM_RawZstdDecompress(benchmark::State& state) {
  Bytes data = Data(static_cast<size_t>(state.range(0)), state.range(1) != 0);
  Bytes comp(ZSTD_compressBound(data.size()));
  // Cut to the real compressed length: the decompressor takes the size it is given as whole frames
  // and would report an error on leftover bytes.
  comp.resize(ZSTD_compress(comp.data(), comp.size(), data.data(), data.size(), 5));
  Bytes out(data.size());
  ZSTD_DCtx* d = ZSTD_createDCtx();
  for (auto _ : state) {
    size_t n = ZSTD_decompressDCtx(d, out.data(), out.size(), comp.data(), comp.size());
    benchmark::DoNotOptimize(n);
  }
  ZSTD_freeDCtx(d);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RawZstdDecompress)->Apply(Args);

}  // namespace
