// Polynomials over GF(2) of degree below 64, the arithmetic of the chunker's Rabin
// fingerprint, and the choice of a random irreducible polynomial for a new repository.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "lib/errors/errors.h"

namespace engine1::chunker {

// A byte source for DerivePolynomial: fills the whole buffer or fails.
using ByteSource = std::function<lib::Error(std::span<uint8_t>)>;

// Bit i is the coefficient of x^i.
class Pol {
 public:
  constexpr Pol() = default;
  constexpr explicit Pol(uint64_t v) : v_(v) {}
  constexpr uint64_t Value() const { return v_; }
  constexpr bool operator==(const Pol&) const = default;

  Pol Add(Pol y) const { return Pol(v_ ^ y.v_); }
  // Carry-less product; an overflow of 64 bits is a programming fault (Panic).
  Pol Mul(Pol y) const;
  // Index of the highest set bit; -1 for the zero polynomial.
  int Deg() const;
  std::pair<Pol, Pol> DivMod(Pol d) const;
  Pol Div(Pol d) const { return DivMod(d).first; }
  Pol Mod(Pol d) const { return DivMod(d).second; }
  Pol GCD(Pol f) const;
  Pol MulMod(Pol f, Pol g) const;
  // Ben-Or's irreducibility test.
  bool Irreducible() const;

  // "0x" and lower-case hex digits.
  std::string String() const;
  // "x^53+x^5+1" style; "0" for zero.
  std::string Expand() const;

  // JSON form: a JSON string of lower-case hex digits without prefix.
  std::string MarshalJSON() const;
  // Takes the JSON text including its quotes: the bytes between the first and the last
  // are parsed as hex.
  static lib::Result<Pol> UnmarshalJSON(std::string_view text);

 private:
  uint64_t v_ = 0;
};


lib::Result<Pol> DerivePolynomial(const ByteSource& source);
lib::Result<Pol> RandomPolynomial();

}  // namespace engine1::chunker
