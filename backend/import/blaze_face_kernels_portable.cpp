// The kernels for any processor, and the choice between them and the AVX2 ones on x86-64.
#include <algorithm>

#include "import/blaze_face_kernels.h"

#define KERNELS_NAMESPACE portable
#define KERNELS_LANES 4
#include "import/blaze_face_kernels.inc"

namespace tavolux {

const BlazeKernels& portable_blaze_kernels() {
  return portable::kernels;
}

#if defined(TAVOLUX_AVX2_KERNELS)
namespace avx2 {
extern const BlazeKernels kernels;
}

const BlazeKernels& blaze_kernels() {
  static const BlazeKernels& chosen =
      __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? avx2::kernels
                                                                      : portable::kernels;
  return chosen;
}
#else
const BlazeKernels& blaze_kernels() {
  return portable::kernels;
}
#endif

}  // namespace tavolux
