#pragma once

// The numeric vector (TVector) and its walker (TVectorEnum).

#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"

class TVectorEnum;

// The toolkit's numeric vector: an ordered list of double coordinates of any
// length, with the plane angle of every pair of coordinates readable and
// settable in degrees. Angle of a pair (a, b) is atan2(b, a) in [0, 360); pairs
// (i, j), i < j, are numbered i = 0, j = 1 .. n-1, then i = 1, j = 2 .. n-1, ...
//
// The coordinate array is shared, not copied: Create, Set and SetPosition adopt
// the caller's array and Get hands out the live one. Copy is the only deep copy.
class TVector : public platform::Object {
public:
    using Array = std::vector<double>;
    using ArrayPtr = std::shared_ptr<Array>;

    static constexpr int av_AddFirst = 0;
    static constexpr int av_AddLast = 1;

    ArrayPtr coords = std::make_shared<Array>();
    // A free reference the owner may attach.
    platform::ObjectPtr content;

    // Adopts the array; none for an empty (or missing) array.
    static std::shared_ptr<TVector> Create(ArrayPtr values);
    // A new array holding these values.
    static std::shared_ptr<TVector> Create(Array values);
    static std::shared_ptr<TVector> CreateF(const std::vector<float>& values);
    static std::shared_ptr<TVector> Create1v(double a);
    static std::shared_ptr<TVector> Create2v(double a, double b);
    static std::shared_ptr<TVector> Create3v(double a, double b, double c);
    static std::shared_ptr<TVector> Create4v(double a, double b, double c, double d);
    static std::shared_ptr<TVector> Create5v(double a, double b, double c, double d, double e);
    static std::shared_ptr<TVector> Create6v(double a, double b, double c, double d, double e,
                                             double f);
    static std::shared_ptr<TVector> Create7v(double a, double b, double c, double d, double e,
                                             double f, double g);
    static std::shared_ptr<TVector> Create8v(double a, double b, double c, double d, double e,
                                             double f, double g, double h);
    static std::shared_ptr<TVector> Create9v(double a, double b, double c, double d, double e,
                                             double f, double g, double h, double i);
    // n zeros; none for n <= 0.
    static std::shared_ptr<TVector> CreateClearOne(int n);

    // Puts a coordinate before the first (av_AddFirst) or after the last
    // (av_AddLast); any other position raises "Invalid avPos value N!".
    int AddExtension(double value, int position);
    // 1 for this very vector, or for equal length and equal coordinates.
    int isEqual(const std::shared_ptr<TVector>& other) const;
    int removeExtension(int index);
    // len zeros in a new array.
    int Clear();
    int countExtensions() const { return len(); }
    // Adopts a non-empty array; an empty one is ignored.
    int Set(ArrayPtr values);
    int Set(Array values) { return Set(std::make_shared<Array>(std::move(values))); }
    ArrayPtr Get() const { return coords; }
    std::vector<float> GetF() const;

    // Coordinate by coordinate; nothing when the lengths differ.
    int add(const std::shared_ptr<TVector>& other);
    int sub(const std::shared_ptr<TVector>& other);
    int substract(const std::shared_ptr<TVector>& other) { return sub(other); }
    int Divide(const std::shared_ptr<TVector>& other);
    int Multiply(const std::shared_ptr<TVector>& other);

    double GetX() const { return at(0); }
    double GetY() const { return at(1); }
    double GetZ() const { return at(2); }

    // Adopts the array whatever its length.
    int SetPosition(ArrayPtr values);
    int SetPosition(Array values)
    {
        return SetPosition(std::make_shared<Array>(std::move(values)));
    }
    int MovePosition(const Array& values);
    int SetOnePosition(int index, double value);
    int MoveOnePosition(int index, double delta);

    double GetLength() const;
    // Scales to the given length; a zero vector has no direction and stays zero.
    int setLength(double length);
    int ChangeLength(double factor);
    int divideScalar(double d);
    int multiplyScalar(double d);
    int Scale(const Array& factors);
    int OneScale(int index, double factor);

    std::vector<double> getAngles() const;
    // The caller keeps index below CountAngles.
    double getAngle(int index) const;
    int SetAngles(const std::vector<double>& angles);
    int MoveAngles(const std::vector<double>& deltas);
    int MoveAngle(int index, double delta);
    // Turns pair `index` to the angle, keeping its planar length.
    int SetAngle(int index, double angle);
    int CountAngles() const { return _CountAngles(len()); }
    int CountDimensions() const { return len(); }

    // Deep copy of the coordinates, same content; none for no coordinates.
    std::shared_ptr<TVector> Copy() const;
    int setContent(platform::ObjectPtr o)
    {
        content = std::move(o);
        return 0;
    }
    platform::ObjectPtr getContent() const { return content; }

    static double _Get2DAngle(double a, double b);
    static int _CountAngles(int n) { return n >= 2 ? n * (n - 1) / 2 : 0; }
    static double _Get2DLength(double a, double b);
    static int _Get2DPos(double angle, double length, double& x, double& y);

    std::shared_ptr<TVectorEnum> ObjectEnumerator();

private:
    int len() const { return static_cast<int>(coords->size()); }
    // Reading past the coordinates is a caller error; it reads 0 here.
    double at(int i) const { return i >= 0 && i < len() ? (*coords)[static_cast<size_t>(i)] : 0.0; }
};

using TVectorPtr = std::shared_ptr<TVector>;

// Walks a vector's coordinates as texts ("%#.17g").
class TVectorEnum : public platform::Object {
public:
    TVectorPtr _vec;
    int _index = 0;

    int HasNext() const;
    std::string NextObject();
};

// Sine and cosine of degrees.
double SinDeg(double degrees);
double CosDeg(double degrees);
