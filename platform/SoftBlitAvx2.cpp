// The software drawing path's row loops built for AVX2: the build compiles
// this file alone with AVX2 enabled, and they run only where the processor
// has it.
#include "platform/SoftBlitRows.h"

namespace platform::detail {

#if defined(__AVX2__)

bool Avx2Rows()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

void Avx2BlendRow(RowKernel kernel, bool modulated, const BlitPaint& paint, const uint32_t* from,
                  uint32_t* to, int n)
{
    switch (kernel) {
        case RowKernel::Shift:
            BlendRow<Avx2, RowKernel::Shift, false>(paint, from, to, n);
            break;
        case RowKernel::Blend:
            if (modulated)
                BlendRow<Avx2, RowKernel::Blend, true>(paint, from, to, n);
            else
                BlendRow<Avx2, RowKernel::Blend, false>(paint, from, to, n);
            break;
        case RowKernel::Add:
            if (modulated)
                BlendRow<Avx2, RowKernel::Add, true>(paint, from, to, n);
            else
                BlendRow<Avx2, RowKernel::Add, false>(paint, from, to, n);
            break;
    }
}

void Avx2FillRow(BlitOp op, uint32_t colour, uint32_t inv, uint32_t* to, int n)
{
    FillRow<Avx2>(op, colour, inv, to, n);
}

#else

bool Avx2Rows()
{
    return false;
}

void Avx2BlendRow(RowKernel, bool, const BlitPaint&, const uint32_t*, uint32_t*, int) {}

void Avx2FillRow(BlitOp, uint32_t, uint32_t, uint32_t*, int) {}

#endif

}  // namespace platform::detail
