// camdb.hpp property answers: every property code decoded from the library's own
// datasets, with the expected fields written out from the property layouts; the
// bare values; the mode rules as the layer passes them on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "camdb/camdb.hpp"

namespace {

using ::testing::ElementsAreArray;

using camdb::DataType;
using camdb::Form;
using camdb::PropertyDescription;
using camdb::PropertyValue;

// A description with scalar values, as its layout gives it.
struct ScalarCase {
    const char* label;
    const char* model;
    uint32_t code;
    std::optional<int32_t> mode;
    DataType type;
    bool settable;
    uint32_t factoryDefault;
    uint32_t current;
    Form form;
    std::vector<uint32_t> enumeration;
    std::size_t size;
    std::size_t trailingZeros;
};

const std::vector<uint32_t> kOpen = {0x18, 0x1B, 0x1D, 0x20, 0x23, 0x25, 0x28, 0x2B, 0x2D, 0x30, 0x33, 0x35,
                                     0x38, 0x3B, 0x3D, 0x40, 0x43, 0x45, 0x48, 0x4B, 0x4D, 0x50, 0x53, 0x55,
                                     0x58, 0x5B, 0x5D, 0x60, 0x63, 0x65, 0x68, 0x6B, 0x6D, 0x70, 0x73, 0x75,
                                     0x78, 0x7B, 0x7D, 0x80, 0x83, 0x85, 0x88, 0x8B, 0x8C};
const std::vector<uint32_t> kMax(kOpen.begin(), kOpen.begin() + 43);

const std::vector<ScalarCase>& scalarCases() {
    static const std::vector<ScalarCase> cases = {
        {"0x0001 Astra Y3", "Astra Y3", 0x0001, {}, DataType::UInt32, false, 0x11011, 0x11011, Form::None, {}, 14, 0},
        {"0x0001 as 0x10001", "Astra Y3", 0x10001, {}, DataType::UInt32, false, 0x11011, 0x11011, Form::None, {}, 14, 0},
        {"0x5A01 combined W8 key", "Vela 80, RK W8, Orla 80", 0x5A01, {}, DataType::UInt32, false, 0xF, 0xF,
         Form::None, {}, 14, 0},
        {"0x5A01 Vela Nuvo", "Vela Nuvo", 0x5A01, {}, DataType::UInt32, false, 0x80000000, 0x80000000, Form::None, {},
         14, 0},
        {"0x5A02 Astra-9X", "Astra-9X", 0x5A02, {}, DataType::UInt32, false, 1, 1, Form::None, {}, 14, 0},
        {"0xD00A K6 mode 4", "Fennic K6", 0xD00A, 4, DataType::UInt8, true, 0xFF, 0, Form::Enumeration, {0, 2, 6}, 13,
         0},
        {"0xD00A K6 no mode", "Fennic K6", 0xD00A, {}, DataType::UInt8, true, 0xFF, 0, Form::Enumeration,
         {0, 1, 2, 5, 6}, 15, 0},
        {"0xD00A W6 mode 4", "Fennic W6", 0xD00A, 4, DataType::UInt8, true, 0xFF, 0, Form::Enumeration, {0, 1, 2, 5},
         14, 0},
        {"0xD00C K7", "Fennic K7", 0xD00C, {}, DataType::UInt8, true, 0xFF, 0, Form::Enumeration, {0}, 11, 0},
        {"0xD00C W9", "Fennic W9", 0xD00C, {}, DataType::UInt8, true, 0xFF, 0, Form::Enumeration, {0, 1, 4}, 13, 0},
        {"0xD00D K5", "Fennic K5", 0xD00D, {}, DataType::UInt8, false, 0xFF, 0, Form::None, {}, 8, 0},
        {"0xD010 K6", "Fennic K6", 0xD010, {}, DataType::UInt8, true, 0xFF, 0, Form::Enumeration, {1, 3}, 12, 0},
        {"0xD011 H1", "Fennic H1", 0xD011, {}, DataType::UInt8, true, 0xFF, 0, Form::Enumeration, {1, 3}, 12, 0},
        {"0xD012 W8", "Fennic W8", 0xD012, {}, DataType::UInt16, true, 0xFFFF, 0, Form::Enumeration,
         {0x3001, 0x3003}, 16, 0},
        {"0xD013 H2", "Fennic H2", 0xD013, {}, DataType::UInt8, true, 0xFF, 0, Form::Enumeration,
         {0, 1, 2, 3, 4, 5, 0x0E}, 17, 0},
        {"0xD01C K7 mode 4", "Fennic K7", 0xD01C, 4, DataType::UInt16, true, 0xFFFF, 0, Form::Enumeration,
         {0x43, 0x48, 0x50, 0x58}, 20, 0},
        {"0xD01C K6 no mode", "Fennic K6", 0xD01C, {}, DataType::UInt16, true, 0xFFFF, 0, Form::Enumeration,
         {0, 0x40, 0x48, 0x50, 0x58}, 22, 0},
        {"0xD01D W9", "Fennic W9", 0xD01D, {}, DataType::UInt16, true, 0xFFFF, 0, Form::Enumeration, {0x7FFF, 0x7FFE},
         16, 0},
        {"0xD01E W8 Open", "Fennic W8", 0xD01E, 0x7FFF, DataType::UInt16, true, 0xFFFF, 0, Form::Enumeration, kOpen, 102,
         0},
        {"0xD01E W8 Max", "Fennic W8", 0xD01E, 0x7FFE, DataType::UInt16, true, 0xFFFF, 0, Form::Enumeration, kMax, 98,
         0},
        {"0xD01F H1", "Fennic H1", 0xD01F, {}, DataType::UInt8, false, 0xFF, 0, Form::Enumeration,
         {0x08, 0x0B, 0x0C, 0x0D, 0x10, 0x13, 0x14, 0x15, 0x18, 0x1B, 0x1C, 0x1D, 0x20, 0x23, 0x24, 0x25, 0x28}, 29, 2},
        {"0xD040 K6 mode 1", "Fennic K6", 0xD040, 1, DataType::UInt16, true, 0xFFFF, 0, Form::Enumeration,
         {0, 1, 2, 3, 4, 5}, 24, 0},
        {"0xD041 K8", "Fennic K8", 0xD041, {}, DataType::UInt16, true, 0xFFFF, 0, Form::Enumeration, {0, 1}, 16, 0},
        {"0xD046 Astra-9X", "Astra-9X", 0xD046, {}, DataType::UInt16, false, 0, 0, Form::None, {}, 10, 0},
        {"0xD046 W6", "Fennic W6", 0xD046, {}, DataType::UInt16, false, 0x0101, 0x0101, Form::None, {}, 10, 0},
        {"0xD047 RK W8", "RK W8", 0xD047, {}, DataType::UInt16, false, 2, 2, Form::None, {}, 10, 0},
        {"0xD049 K8", "Fennic K8", 0xD049, {}, DataType::UInt32, false, 0x01170000, 0x01170000, Form::None, {}, 14, 0},
    };
    return cases;
}

class ScalarDescription : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ScalarDescription, DecodesAsLaidOut) {
    const ScalarCase& c = scalarCases()[GetParam()];
    camdb::Result<std::vector<uint8_t>> raw = camdb::describePropertyRaw(c.model, c.code, c.mode);
    ASSERT_TRUE(raw.ok()) << raw.error().message;
    EXPECT_EQ(raw->size(), c.size);
    camdb::Result<PropertyDescription> d = camdb::describeProperty(c.model, c.code, c.mode);
    ASSERT_TRUE(d.ok()) << d.error().message;
    EXPECT_EQ(d->code, c.code & 0xFFFF);
    EXPECT_EQ(d->dataType, c.type);
    EXPECT_EQ(d->settable, c.settable);
    EXPECT_EQ(d->factoryDefault, (PropertyValue{c.type, c.factoryDefault, {}, {}}));
    EXPECT_EQ(d->current, (PropertyValue{c.type, c.current, {}, {}}));
    EXPECT_EQ(d->form, c.form);
    std::vector<uint32_t> numbers;
    for (const PropertyValue& v : d->enumeration) {
        EXPECT_EQ(v.type, c.type);
        numbers.push_back(v.number);
    }
    EXPECT_THAT(numbers, ElementsAreArray(c.enumeration));
    EXPECT_EQ(d->trailingZeros, c.trailingZeros);
    EXPECT_EQ(d->datasetBytes + d->trailingZeros, c.size);
}

INSTANTIATE_TEST_SUITE_P(Scalars, ScalarDescription, ::testing::Range<std::size_t>(0, scalarCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name;
                             for (const char* p = scalarCases()[info.param].label; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

PropertyValue array(std::vector<uint32_t> elements) { return PropertyValue{DataType::AUInt32, 0, std::move(elements), {}}; }

TEST(LayerProperty, ImageTypesWithPairedTypes) {
    camdb::Result<PropertyDescription> d = camdb::describeProperty("Astra-9X", 0xD02C);
    ASSERT_TRUE(d.ok()) << d.error().message;
    EXPECT_EQ(d->dataType, DataType::AUInt32);
    EXPECT_FALSE(d->settable);
    EXPECT_EQ(d->factoryDefault, array({0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(d->current, array({0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(d->form, Form::Enumeration);
    EXPECT_THAT(d->enumeration, ElementsAreArray({
                                    array({1648, 2464, 6, 0, 0, 0}),
                                    array({824, 1232, 10, 0, 0, 0}),
                                    array({1648, 2464, 11, 0, 0, 0}),
                                    array({824, 1232, 15, 0, 0, 0}),
                                    array({1648, 2464, 16, 0, 0, 0}),
                                    array({1648, 2464, 16, 1648, 2464, 6}),
                                    array({1648, 2464, 16, 824, 1232, 10}),
                                    array({1648, 2464, 16, 1648, 2464, 11}),
                                }));
    EXPECT_EQ(d->datasetBytes, 64u + 28u * 8u);
    EXPECT_EQ(d->trailingZeros, 16u);

    camdb::Result<PropertyDescription> tarn = camdb::describeProperty("Tarn40", 0xD02C);
    ASSERT_TRUE(tarn.ok()) << tarn.error().message;
    EXPECT_THAT(tarn->enumeration, ElementsAreArray({array({480, 640, 0x106, 0, 0, 0})}));

    camdb::Result<PropertyValue> v = camdb::propertyValue("Fennic K1", 0xD02C, DataType::AUInt32);
    ASSERT_TRUE(v.ok()) << v.error().message;
    EXPECT_EQ(*v, array({0, 0, 0, 0, 0, 0}));
}

TEST(LayerProperty, ArraysWithoutForm) {
    camdb::Result<PropertyDescription> area = camdb::describeProperty("Astra Y6", 0xD02D);
    ASSERT_TRUE(area.ok()) << area.error().message;
    EXPECT_EQ(area->factoryDefault, array({112, 0, 159, 7}));
    EXPECT_EQ(area->current, array({112, 0, 159, 7}));
    EXPECT_EQ(area->form, Form::None);
    EXPECT_EQ(area->datasetBytes, 46u);

    const std::vector<uint32_t> set1 = {0, 0, 0, 0, 0, 1048576, 0, 0, 0, 409600, 462080, 0, 0, 0, 204800, 3145728};
    camdb::Result<PropertyDescription> estimates = camdb::describeProperty("Fennic K1", 0xD048);
    ASSERT_TRUE(estimates.ok()) << estimates.error().message;
    EXPECT_EQ(estimates->factoryDefault, array(set1));
    EXPECT_EQ(estimates->current, array(set1));
    EXPECT_EQ(estimates->datasetBytes, 142u);
    camdb::Result<PropertyValue> v = camdb::propertyValue("Fennic K1", 0xD048, DataType::AUInt32);
    ASSERT_TRUE(v.ok()) << v.error().message;
    EXPECT_EQ(*v, array(set1));
}

TEST(LayerProperty, ModelNameField) {
    camdb::Result<PropertyDescription> d = camdb::describeProperty("Fennic K1", 0xD032);
    ASSERT_TRUE(d.ok()) << d.error().message;
    EXPECT_EQ(d->dataType, DataType::Str);
    EXPECT_FALSE(d->settable);
    EXPECT_EQ(d->factoryDefault, (PropertyValue{DataType::Str, 0, {}, "Fennic K1"}));
    EXPECT_EQ(d->current, (PropertyValue{DataType::Str, 0, {}, "Fennic K1"}));
    EXPECT_EQ(d->form, Form::None);
    EXPECT_EQ(d->datasetBytes, 528u);

    camdb::Result<PropertyValue> v = camdb::propertyValue("Nuvo Orla 90", 0xD032, DataType::Str);
    ASSERT_TRUE(v.ok()) << v.error().message;
    EXPECT_EQ(v->text, "Nuvo Orla 90");
    EXPECT_EQ(camdb::propertyValue("Vela 80", 0xD032, DataType::Str).status(), StatusNotAvailable);
}

TEST(LayerProperty, BareScalarValues) {
    struct ValueCase {
        const char* model;
        uint32_t code;
        DataType type;
        uint32_t value;
    };
    const ValueCase cases[] = {
        {"Fennic K1", 0xD049, DataType::UInt32, 0x70333031},
        {"Astra-9X", 0x5A02, DataType::UInt32, 1},
        {"Fennic H2", 0x0001, DataType::UInt32, 0x11111},
        {"Fennic W8", 0xD047, DataType::UInt16, 2},
        {"Fennic K3", 0xD046, DataType::UInt16, 0x0101},
    };
    for (const ValueCase& c : cases) {
        camdb::Result<PropertyValue> v = camdb::propertyValue(c.model, c.code, c.type);
        ASSERT_TRUE(v.ok()) << c.model << ": " << v.error().message;
        EXPECT_EQ(*v, (PropertyValue{c.type, c.value, {}, {}})) << c.model;
    }
    // The value function answers only properties with a fixed value per model.
    EXPECT_EQ(camdb::propertyValueRaw("Fennic K6", 0xD00A).status(), StatusNotAvailable);
}

TEST(LayerProperty, RefusalsAndModes) {
    // No such code, no such row, a refused mode: the library's status, nothing decoded.
    EXPECT_EQ(camdb::describeProperty("Fennic K1", 0xD00B).status(), StatusNotAvailable);
    EXPECT_EQ(camdb::describeProperty("fennic k1", 0x5A01).status(), StatusNotAvailable);
    EXPECT_EQ(camdb::describeProperty("Fennic K6", 0xD040, 2).status(), StatusNotAvailable);
    // A null mode pointer is not mode 1: 0xD040 sizes the answer but refuses to fill it.
    EXPECT_EQ(camdb::describeProperty("Fennic K6", 0xD040).status(), StatusNotAvailable);
    EXPECT_TRUE(camdb::describeProperty("Fennic K6", 0xD040, 4).ok());
    // 0xD01E without a mode gives no dataset, whichever way the library refuses it.
    EXPECT_FALSE(camdb::describeProperty("Fennic W8", 0xD01E).ok());
    // A name the library cannot be told.
    camdb::Result<PropertyDescription> embedded =
        camdb::describeProperty(std::string_view("Fennic K1\0", 10), 0x5A01);
    ASSERT_FALSE(embedded.ok());
    EXPECT_EQ(embedded.error().kind, camdb::ErrorKind::BadArgument);
}

}  // namespace
