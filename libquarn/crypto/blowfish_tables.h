// Blowfish's initial P-array and S-boxes, for the bcrypt key schedule.
#pragma once

#include <cstdint>

namespace libquarn::crypto::blowfish {

extern const uint32_t kInitP[18];
extern const uint32_t kInitS[4][256];

}  // namespace libquarn::crypto::blowfish
