/*
 * Implements arithmetic on polynomials over GF(2) packed into 64-bit words, their text forms, and
 * the search for an irreducible one. Addition and subtraction are both XOR, so division, remainder
 * and GCD reduce to shifting and XORing leading terms away. The irreducibility test builds on
 * modular multiplication and GCD, and the search draws 8-byte candidates from a source until one
 * passes that test.
 */
#include "engine1/chunker/polynomials.h"

#include <bit>
#include <charconv>

#include "engine1/id.h"

namespace engine1::chunker {

namespace {

// Carry-less product truncated to 64 bits.
uint64_t ClMul(uint64_t x, uint64_t y) {
  uint64_t r = 0;
  while (y != 0) {
    // Adds x shifted by each set bit of y, lowest first; for 7 and 3 that is 7 ^ 14 = 9.
    int i = std::countr_zero(y);
    r ^= x << i;
    y &= y - 1;
  }
  return r;
}

int DegOf(uint64_t v) { return v == 0 ? -1 : 63 - std::countl_zero(v); }

// x^(2^p) + x, modulo g.
Pol Qp(unsigned p, Pol g) {
  Pol res(2);
  for (unsigned i = 0; i < p; i++) res = res.MulMod(res, g);
  // Adding x is also subtracting it, since coefficients are modulo 2.
  return res.Add(Pol(2)).Mod(g);
}

}  // namespace

Pol Pol::Mul(Pol y) const {
  if (v_ == 0 || y.v_ == 0) return Pol(0);
  Pol res(ClMul(v_, y.v_));
  if (v_ == 1 || y.v_ == 1) return res;
  // Bits lost above x^63 make the quotient differ from this factor, so dividing back detects every
  // overflow. A factor of 1 cannot overflow and has returned already.
  if (res.Div(y) != *this) Panic("multiplication would overflow uint64");
  return res;
}

int Pol::Deg() const { return DegOf(v_); }

std::pair<Pol, Pol> Pol::DivMod(Pol d) const {
  if (v_ == 0) return {Pol(0), Pol(0)};
  if (d.v_ == 0) Panic("division by zero");
  uint64_t x = v_, q = 0;
  int dd = DegOf(d.v_);
  // Each round cancels the leading term of x, so its degree falls until it is below that of d. For
  // 9 by 3, x goes 9, 5, 3, 0 and q goes 4, 6, 7; the degree -1 of zero ends the loop.
  for (int diff = DegOf(x) - dd; diff >= 0; diff = DegOf(x) - dd) {
    x ^= d.v_ << diff;
    q |= uint64_t{1} << diff;
  }
  return {Pol(q), Pol(x)};
}

Pol Pol::GCD(Pol f) const {
  Pol x = *this;
  while (true) {
    if (f.v_ == 0) return x;
    if (x.v_ == 0) return f;
    // Keeps the higher degree in x, so that the remainder step makes progress; f is known to be
    // nonzero here.
    if (x.Deg() < f.Deg()) std::swap(x, f);
    x = x.Mod(f);
  }
}

Pol Pol::MulMod(Pol f, Pol g) const {
  if (v_ == 0 || f.v_ == 0) return Pol(0);
  const uint64_t gv = g.v_;
  const int dg = g.Deg();
  uint64_t a = Mod(g).v_;
  uint64_t res = 0;
  for (uint64_t b = f.v_; b != 0; b >>= 1) {
    if (b & 1) res ^= a;
    a <<= 1;
    // a stays below the degree of g, so one shift raises it to that degree at most and a single
    // XOR brings it back. This is why factors whose full product would overflow Mul can be
    // multiplied here.
    if (dg >= 0 && ((a >> dg) & 1)) a ^= gv;
  }
  return Pol(res).Mod(g);
}

bool Pol::Irreducible() const {
  const int d = Deg();
  // A reducible polynomial of degree d has an irreducible factor of degree d/2 or less, and
  // x^(2^i)+x is divisible by every irreducible of degree i. Such a factor therefore shows up in a
  // GCD other than 1.
  for (int i = 1; i <= d / 2; i++) {
    if (GCD(Qp(static_cast<unsigned>(i), *this)) != Pol(1)) return false;
  }
  return true;
}

std::string Pol::String() const {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v_, 16);
  return "0x" + std::string(buf, r.ptr);
}

std::string Pol::Expand() const {
  if (v_ == 0) return "0";
  std::string s;
  for (int i = Deg(); i > 1; i--) {
    if ((v_ >> i) & 1) s += "+x^" + std::to_string(i);
  }
  if (v_ & 2) s += "+x";
  if (v_ & 1) s += "+1";
  // Every term was written with a leading plus; the first one is dropped.
  return s.substr(1);
}

std::string Pol::MarshalJSON() const {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v_, 16);
  return "\"" + std::string(buf, r.ptr) + "\"";
}

lib::Result<Pol> Pol::UnmarshalJSON(std::string_view text) {
  if (text.size() < 2) return lib::Fail(lib::errors::New("invalid string for polynomial"));
  std::string_view hex = text.substr(1, text.size() - 2);
  uint64_t v = 0;
  auto r = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
  if (r.ec == std::errc::result_out_of_range) {
    return lib::Fail(lib::errors::Errorf("strconv.ParseUint: parsing %q: value out of range", hex));
  }
  // The empty check must precede hex[0]. Comparing r.ptr with the end refuses trailing text, so
  // "0x3" fails at the x.
  if (hex.empty() || r.ec != std::errc() || r.ptr != hex.data() + hex.size() || hex[0] == '-' || hex[0] == '+') {
    return lib::Fail(lib::errors::Errorf("strconv.ParseUint: parsing %q: invalid syntax", hex));
  }
  return Pol(v);
}

lib::Result<Pol> DerivePolynomial(const ByteSource& source) {
  for (int i = 0; i < 1000000; i++) {
    uint8_t b[8];
    if (auto err = source(std::span<uint8_t>(b, 8))) return lib::Fail(err);
    uint64_t v = 0;
    // The bytes are read as little-endian; a fixed source gives the same polynomial only while
    // this order stays.
    for (int j = 7; j >= 0; j--) v = (v << 8) | b[j];
    v &= (uint64_t{1} << 54) - 1;
    // Bits above 53 are masked off, then bits 53 and 0 are set: the degree is exactly 53, and x is
    // never a factor.
    v |= (uint64_t{1} << 53) | 1;
    Pol p(v);
    if (p.Irreducible()) return p;
  }
  return lib::Fail(lib::errors::New("unable to find new random irreducible polynomial"));
}

lib::Result<Pol> RandomPolynomial() {
  return DerivePolynomial([](std::span<uint8_t> b) -> lib::Error {
    // A failure of the random source panics, so the only error left is running out of attempts.
    RandomBytesOrPanic(b, "unable to read random bytes for a polynomial");
    return {};
  });
}

}  // namespace engine1::chunker
