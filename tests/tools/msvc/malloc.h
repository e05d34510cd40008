/*
 * Declares the aligned allocation and free functions on top of stdlib.h.
 */
#pragma once
#include <stdlib.h>
void *_aligned_malloc(size_t, size_t);
void _aligned_free(void *);
