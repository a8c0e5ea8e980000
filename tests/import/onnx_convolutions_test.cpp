/*
 * Checks the ONNX reader against OpenCV's reading of the embedded face model and against hand-made
 * models. Small functions build Protocol Buffers messages from the inside out: varints become
 * fields, fields become tensors and nodes, and these become a graph inside a model. The tests then
 * vary or damage one part at a time and compare the values or the exact error text. The last test
 * feeds such models to read_blaze_face_weights, which expects one particular network.
 */
#include "import/onnx_convolutions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "import/blaze_face_weights.h"
#include "import/face_model.h"
#include "opencv_blaze_face.h"

namespace tavolux {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A small Protocol Buffers writer for hand-made models.
Bytes varint(std::uint64_t value) {
  Bytes bytes;
  for (; value >= 0x80; value >>= 7) bytes.push_back(static_cast<std::uint8_t>(value | 0x80));
  bytes.push_back(static_cast<std::uint8_t>(value));
  return bytes;
}
// Takes the left side by value, so a chain of + appends to a temporary and leaves named operands
// unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// A tag is the field number shifted by three, with the wire type in the low bits; a varint's wire
// type is 0, so nothing is added.
Bytes number_field(std::uint32_t number, std::uint64_t value) {
  return varint(number << 3) + varint(value);
}
// Wire type 2 covers nested messages, text, packed lists and raw bytes alike: a tag, the length in
// bytes, then the payload. Field 7 gets the tag 7 * 8 + 2 = 58.
Bytes message_field(std::uint32_t number, const Bytes& payload) {
  return varint(number << 3 | 2) + varint(payload.size()) + payload;
}
Bytes text_field(std::uint32_t number, const std::string& text) {
  return message_field(number, Bytes(text.begin(), text.end()));
}
// Shifts the bytes out lowest first, the order the format prescribes, whatever the host's own
// order; 1.0f gives 00 00 80 3F.
Bytes float_bytes(const std::vector<float>& values) {
  Bytes bytes;
  for (float value : values) {
    auto bits = std::bit_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
  return bytes;
}

// onnx.proto's fields as the writer needs them.
constexpr std::uint32_t model_graph = 7, graph_node = 1, graph_initializer = 5;
constexpr std::uint32_t node_input = 1, node_op_type = 4;
constexpr std::uint32_t tensor_dims = 1, tensor_type = 2, tensor_floats = 4, tensor_name = 8,
                        tensor_raw = 9;
constexpr std::uint64_t float_type = 1, int64_type = 7;

// Puts the dimensions into one field as varints without tags of their own; {2, 1, 1, 1} becomes 0A
// 04 02 01 01 01.
Bytes packed_dims(const std::vector<std::uint64_t>& dims) {
  Bytes packed;
  for (auto dim : dims) packed = packed + varint(dim);
  return message_field(tensor_dims, packed);
}
// Doesn't check that the values fill the dimensions, which lets the damage cases below build
// tensors that contradict themselves.
Bytes raw_tensor(const std::string& name, const std::vector<std::uint64_t>& dims,
                 const std::vector<float>& values) {
  return packed_dims(dims) + number_field(tensor_type, float_type) + text_field(tensor_name, name) +
         message_field(tensor_raw, float_bytes(values));
}
// The order of the inputs carries their meaning in a Conv node: the data, the weights, then an
// optional bias. The latter two are names that refer to initializers.
Bytes conv_node(const std::vector<std::string>& inputs) {
  Bytes node;
  for (const auto& input : inputs) node = node + text_field(node_input, input);
  return node + text_field(node_op_type, "Conv");
}
Bytes model(const Bytes& graph) {
  return number_field(1, 7) + message_field(model_graph, graph);
}

// One convolution of two outputs over one input, 1 × 1, with a bias; `weights` and `bias` are
// its two initializers.
Bytes one_convolution(const Bytes& weights, const Bytes& bias) {
  return model(message_field(graph_node, conv_node({"x", "w", "b"})) +
               message_field(graph_initializer, weights) + message_field(graph_initializer, bias));
}
// Values whose four bytes all differ, so that bytes read in another order show.
const std::vector<float> weights_values = {1.2345678f, -2.7182817f},
                         bias_values = {0.70710677f, -1e-7f};
Bytes plain_weights() {
  return raw_tensor("w", {2, 1, 1, 1}, weights_values);
}
Bytes plain_bias() {
  return raw_tensor("b", {2}, bias_values);
}

// A successful read gives "(read)", which no expected error equals, so the comparison fails with a
// readable message instead of an exception.
std::string error_of(const Bytes& bytes) {
  auto read = read_onnx_convolutions(bytes);
  return std::holds_alternative<std::string>(read) ? std::get<std::string>(read) : "(read)";
}

TEST(OnnxConvolutions, ReadTheEmbeddedFaceModelValueForValueAsOpenCvDoes) {
  auto read = read_onnx_convolutions(embedded_face_model());
  ASSERT_TRUE(std::holds_alternative<std::vector<OnnxConvolution>>(read))
      << std::get<std::string>(read);
  const auto& ours = std::get<std::vector<OnnxConvolution>>(read);
  const auto reference = test::opencv_convolutions(embedded_face_model());
  // Required before the loop, which indexes both lists by the same number.
  ASSERT_EQ(ours.size(), reference.size());
  for (std::size_t i = 0; i < ours.size(); ++i) {
    SCOPED_TRACE("convolution " + std::to_string(i + 1));
    EXPECT_EQ(ours[i].weights.dims, reference[i].weights.dims);
    // Bit for bit: no value may be rounded or reordered on the way.
    ASSERT_EQ(ours[i].weights.values.size(), reference[i].weights.values.size());
    // Comparing bytes is stricter than ==, which takes -0 and +0 for equal. The size check above
    // keeps memcmp inside both buffers.
    EXPECT_EQ(std::memcmp(ours[i].weights.values.data(), reference[i].weights.values.data(),
                          ours[i].weights.values.size() * sizeof(float)),
              0);
    // Both must have a bias or both lack one before either is dereferenced.
    ASSERT_EQ(ours[i].bias.has_value(), reference[i].bias.has_value());
    if (ours[i].bias) EXPECT_EQ(ours[i].bias->values, reference[i].bias->values);
  }
}

TEST(OnnxConvolutions, ReadEveryEncodingOfTheValues) {
  Bytes unpacked_floats;
  for (float value : weights_values) {
    // Wire type 5 is a bare 32-bit value without a length, so each float carries its own tag, 4 *
    // 8 + 5 = 37.
    unpacked_floats = unpacked_floats + varint(tensor_floats << 3 | 5) + float_bytes({value});
  }
  // The type and name are the same in every encoding built here; the dimensions and values are
  // what differ.
  const Bytes common = number_field(tensor_type, float_type) + text_field(tensor_name, "w");
  struct Case {
    const char* encoding;
    Bytes weights;
  };
  // Each entry spells the same 2 × 1 × 1 × 1 tensor. Repeated numbers may be packed into one field
  // or given a field each, and a reader has to accept both forms for dimensions as well as values.
  const Case cases[] = {
      {"raw data", plain_weights()},
      {"packed floats", packed_dims({2, 1, 1, 1}) + common +
                            message_field(tensor_floats, float_bytes(weights_values))},
      {"one float a field", packed_dims({2, 1, 1, 1}) + common + unpacked_floats},
      {"one dimension a field", number_field(tensor_dims, 2) + number_field(tensor_dims, 1) +
                                    number_field(tensor_dims, 1) + number_field(tensor_dims, 1) +
                                    common +
                                    message_field(tensor_raw, float_bytes(weights_values))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    auto read = read_onnx_convolutions(one_convolution(c.weights, plain_bias()));
    ASSERT_TRUE(std::holds_alternative<std::vector<OnnxConvolution>>(read))
        << std::get<std::string>(read);
    const auto& convolutions = std::get<std::vector<OnnxConvolution>>(read);
    ASSERT_EQ(convolutions.size(), 1u);
    EXPECT_EQ(convolutions[0].weights.dims, (std::vector<std::int64_t>{2, 1, 1, 1}));
    // Exact equality is right here, because the floats are only copied as bits and never computed
    // with.
    EXPECT_EQ(convolutions[0].weights.values, weights_values);
    ASSERT_TRUE(convolutions[0].bias.has_value());
    EXPECT_EQ(convolutions[0].bias->values, bias_values);
  }
}

TEST(OnnxConvolutions, RefuseDamagedFilesWithoutReadingPastThem) {
  const auto embedded = embedded_face_model();
  // A copy that can be cut and extended; the embedded bytes themselves are left alone.
  const Bytes whole(embedded.begin(), embedded.end());
  const Bytes graph = message_field(graph_node, conv_node({"x", "w", "b"})) +
                      message_field(graph_initializer, plain_weights()) +
                      message_field(graph_initializer, plain_bias());
  // The node's length reaches past the graph holding it, though not past the file.
  const Bytes node = conv_node({"x", "w", "b"});
  // The length is one byte more than the node has, and the eight zeros after the graph make sure
  // that byte exists in the file. A reader that checked only the file's end would accept it, so
  // each nested message needs its own bound.
  const Bytes node_past_graph =
      model(varint(graph_node << 3 | 2) + varint(node.size() + 1) + node) + Bytes(8, 0);
  const std::string past_end = "a field runs past the end";
  struct Case {
    const char* damage;
    Bytes bytes;
    std::string reason;
  };
  // The single bytes are tags: 0x3d is field 7 with wire type 5, followed by two of its four
  // bytes; 0x0f and 0x0b are field 1 with wire types 7 and 3. Ten bytes of 0xff all announce
  // another, more than a 64-bit varint may use. All 64 bits set is -1 when read as signed, hence
  // the negative dimension. 2^40 * 2^40 = 2^80 doesn't fit in 64 bits, so the product must be
  // checked while multiplying.
  const Case cases[] = {
      {"cut short in the graph", Bytes(whole.begin(), whole.begin() + whole.size() / 2), past_end},
      {"cut short in the last field", Bytes(whole.begin(), whole.end() - 1), past_end},
      {"cut short in a number", Bytes{0x08, 0x80}, "a number runs past the end"},
      {"cut short in a float", number_field(1, 7) + Bytes{0x3d, 0, 0}, past_end},
      {"a tag of wire type 7", Bytes{0x0f} + whole, "a field has the wire type 7"},
      {"a tag of wire type 3 (group)", Bytes{0x0b} + whole, "a field has the wire type 3"},
      {"a tag of field 0", Bytes{0x02, 0x00} + whole, "a field has the number 0"},
      {"a number of 11 bytes", Bytes(10, 0xff) + Bytes{0x01}, "a number is longer than 10 bytes"},
      {"the graph's length past the end",
       number_field(1, 7) + varint(model_graph << 3 | 2) + varint(graph.size() + 1) + graph,
       past_end},
      {"a node's length past its graph", node_past_graph, past_end},
      {"a length of 2^63", varint(model_graph << 3 | 2) + varint(std::uint64_t{1} << 63), past_end},
      {"the graph as a number", number_field(model_graph, 5), "field 7 has another wire type"},
      {"fewer values than the dimensions",
       one_convolution(raw_tensor("w", {3, 1, 1, 1}, weights_values), plain_bias()),
       "a tensor holds another number of values"},
      {"raw data ending part way through a float",
       one_convolution(plain_weights(), packed_dims({2}) + number_field(tensor_type, float_type) +
                                            text_field(tensor_name, "b") +
                                            message_field(tensor_raw, Bytes(7, 0))),
       "a tensor's raw data ends part way through a float"},
      {"a negative dimension",
       one_convolution(raw_tensor("w", {~std::uint64_t{0}, 1, 1, 1}, weights_values), plain_bias()),
       "a tensor has a negative dimension"},
      {"dimensions whose product overflows",
       one_convolution(
           raw_tensor("w", {std::uint64_t{1} << 40, std::uint64_t{1} << 40, 1, 1}, weights_values),
           plain_bias()),
       "a tensor's size overflows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    // Each error has the common prefix and then its own reason, so a case refused for the wrong
    // cause fails too.
    EXPECT_EQ(error_of(c.bytes), "the model file is damaged: " + c.reason);
  }
}

// These files are well formed, so their errors lack the "damaged" prefix and name what the network
// lacks.
TEST(OnnxConvolutions, NameWhatIsMissingFromAWholeFile) {
  struct Case {
    const char* model;
    Bytes bytes;
    std::string error;
  };
  // The integer weights are four floats, 16 bytes, exactly what two 64-bit values take: the size
  // fits and only the type is refused. In the case before, the name "computed" matches no
  // initializer, as when another node would produce the weights.
  const Case cases[] = {
      {"empty", {}, "the model holds no network"},
      {"without a graph", number_field(1, 7), "the model holds no network"},
      {"weights from no initializer",
       model(message_field(graph_node, conv_node({"x", "computed", "b"})) +
             message_field(graph_initializer, plain_bias())),
       "convolution 1 has no constant 32-bit float weights"},
      {"64-bit integer weights",
       one_convolution(packed_dims({2, 1, 1, 1}) + number_field(tensor_type, int64_type) +
                           text_field(tensor_name, "w") +
                           message_field(tensor_raw, float_bytes({1, 2, 3, 4})),
                       plain_bias()),
       "convolution 1 has no constant 32-bit float weights"},
      {"a Conv node with one input", model(message_field(graph_node, conv_node({"x"}))),
       "convolution 1 has no weights"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    EXPECT_EQ(error_of(c.bytes), c.error);
  }
}

TEST(BlazeFaceWeights, RefuseModelsThatAreNotBlazeFace) {
  auto error = [](const Bytes& bytes) {
    auto read = read_blaze_face_weights(bytes);
    return std::holds_alternative<std::string>(read) ? std::get<std::string>(read) : "(read)";
  };
  // The one convolution has weights of 2 × 1 × 1 × 1, so the shape check stops at the first one,
  // before any count matters.
  EXPECT_EQ(error(one_convolution(plain_weights(), plain_bias())),
            "not the BlazeFace network: convolution 1 has another shape");
  // An empty graph is still a graph: the file reads as a network with no convolutions, unlike the
  // empty file below.
  EXPECT_EQ(error(model({})), "not the BlazeFace network: it has fewer convolutions");
  EXPECT_EQ(error({}), "the model holds no network");
  const auto embedded = embedded_face_model();
  // Only the start of the message is compared, which shows that the reader's own error is passed
  // on.
  EXPECT_EQ(
      error(Bytes(embedded.begin(), embedded.end() - 1)).rfind("the model file is damaged", 0), 0u);
  // A model with one convolution more than BlazeFace.
  const Bytes extra = message_field(graph_node, conv_node({"x", "w", "b"})) +
                      message_field(graph_initializer, plain_weights()) +
                      message_field(graph_initializer, plain_bias());
  Bytes longer(embedded.begin(), embedded.end());
  // Protocol Buffers merges repeated occurrences of a nested message, so the second graph adds its
  // node to the first. Were it to replace the first, the error would be about the shape of
  // convolution 1.
  longer = longer + message_field(model_graph, extra);
  EXPECT_EQ(error(longer), "not the BlazeFace network: it has more convolutions");
}

}  // namespace
}  // namespace tavolux
