// Closes the code compiled with AVX2 that Avx2CodeBegin.inl opened.

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
