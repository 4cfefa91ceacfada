/* Functions of each kind of signature the calling convention treats apart, for the trampolines'
   test: integers past the six argument registers, floating point in every vector register,
   a variadic list, a structure returned through a hidden pointer. Each result depends on every
   argument and on its place. */

#include <stdarg.h>

long prueba_enteros(long a, long b, long c, long d, long e, long f, long g, long h)
{
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h;
}

double prueba_reales(double a, double b, double c, double d, double e, double f, double g, double h,
                     int n, double i)
{
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f + 7 * g + 8 * h + 9 * n + 10 * i;
}

double prueba_variadica(int n, ...)
{
    va_list l;
    va_start(l, n);
    double s = 0;
    for (int i = 1; i <= n; ++i)
        s += i * va_arg(l, double);
    va_end(l);
    return s;
}

struct Trio {
    long a, b, c;
};

struct Trio prueba_estructura(long x)
{
    struct Trio t = {x, x * 2, x * 3};
    return t;
}
