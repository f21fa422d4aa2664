#pragma once
// Marks a hot loop function to be compiled twice, plain and for AVX2; the loader picks the
// one the processor runs. Not under the address sanitizer, whose run time resolves symbols
// before such a choice is made.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_NO_VECTOR_CLONES
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VX_NO_VECTOR_CLONES
#endif

#if defined(__x86_64__) && defined(__linux__) && !defined(VX_NO_VECTOR_CLONES)
#define VX_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VX_VECTOR_CLONES
#endif
