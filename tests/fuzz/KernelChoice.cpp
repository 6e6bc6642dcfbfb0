/*
 * Runs Body once per kernel through the engine's test access: portable first, then, in x86 builds,
 * SSE2, plus AVX2 and GFNI only when this processor runs them.
 */
#include "tests/fuzz/KernelChoice.h"

#include "engine/clsSerpent.h"
#include "engine/clsSerpentTestAccess.h"

void ForEachKernel(clsSerpent& Engine, const std::function<void(const char* Name)>& Body) {
  clsSerpentTestAccess Access(Engine);
  Access.UsePortableKernel();
  // Body runs right after each switch, so its name matches the kernel in use.
  Body(Access.KernelName());
#if QUENMIRE_X86_KERNELS
  Access.UseSse2Kernel();
  Body(Access.KernelName());
  if (__builtin_cpu_supports("avx2")) {
    Access.UseAvx2Kernel();
    Body(Access.KernelName());
  }
  if (ProcessorRunsGfniKernel()) {
    Access.UseGfniKernel();
    Body(Access.KernelName());
  }
#endif
}
