/*
 * Reads the Conv weights out of an ONNX model by walking its Protocol Buffers fields directly. A
 * first step gathers the input names of the Conv nodes and the initializers in a Graph; a second
 * looks the names up and decodes the floats, so a node may come before the initializer it names.
 * Graph holds views into the model's bytes, which must outlive it, while the returned tensors own
 * their values. Errors travel as exceptions and become text at the entry point.
 */
#include "import/onnx_convolutions.h"

#include <limits>
#include <string_view>
#include <unordered_map>

#include "import/protobuf_wire.h"

namespace tavolux {
namespace {

// Field numbers of onnx.proto.
namespace model_field {
constexpr std::uint32_t graph = 7;
}
namespace graph_field {
constexpr std::uint32_t node = 1, initializer = 5;
}
namespace node_field {
constexpr std::uint32_t input = 1, op_type = 4;
}
namespace tensor_field {
constexpr std::uint32_t dims = 1, data_type = 2, float_data = 4, name = 8, raw_data = 9;
}
constexpr std::uint64_t float_type = 1;

// For a file that can be parsed but does not offer what is needed, where ProtobufDamaged stands
// for broken data. Its reason is returned as it is, without the "damaged" prefix.
struct NotReadable {
  std::string reason;
};

// A tensor as the file holds it: its values are decoded only for the convolutions.
struct StoredTensor {
  std::vector<std::int64_t> dims;
  std::uint64_t data_type = 0;
  std::span<const std::uint8_t> raw_data;
  std::vector<std::span<const std::uint8_t>> float_data;  // packed runs and single values
};

struct Graph {
  std::vector<std::vector<std::string_view>> convolution_inputs;
  std::unordered_map<std::string_view, StoredTensor> initializers;
};

// A negative int64 arrives as a huge unsigned varint: -1 is 2^64 - 1, above the signed maximum.
std::int64_t dimension(std::uint64_t value) {
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    throw ProtobufDamaged("a tensor has a negative dimension");
  }
  return static_cast<std::int64_t>(value);
}

void read_initializer(std::span<const std::uint8_t> bytes, Graph& graph) {
  StoredTensor tensor;
  std::string_view name;
  for (WireReader reader(bytes); !reader.done();) {
    const WireField field = reader.next();
    switch (field.number) {
      case tensor_field::dims:
        // Repeated numbers may come one per field or packed into a single field; both forms
        // append, so a mixture keeps its order.
        if (field.type == WireType::varint) {
          tensor.dims.push_back(dimension(field.number_value));
        } else {
          for (WireReader packed(payload(field)); !packed.done();)
            tensor.dims.push_back(dimension(packed.varint()));
        }
        break;
      case tensor_field::data_type:
        if (field.type != WireType::varint) throw ProtobufDamaged("a data type is not a number");
        tensor.data_type = field.number_value;
        break;
      case tensor_field::float_data:
        // A fixed32 field is one float of four bytes; otherwise the run must consist of whole
        // floats, so 12 bytes are three and 10 are refused.
        if (field.type != WireType::fixed32 && payload(field).size() % 4 != 0)
          throw ProtobufDamaged("a tensor's floats end part way through one");
        tensor.float_data.push_back(field.bytes);
        break;
      case tensor_field::name:
        name = text(field);
        break;
      case tensor_field::raw_data:
        tensor.raw_data = payload(field);
        break;
      default:
        break;
    }
  }
  // Stored only now, as the name may follow the data. A repeated name replaces the earlier tensor.
  graph.initializers.insert_or_assign(name, std::move(tensor));
}

void read_node(std::span<const std::uint8_t> bytes, Graph& graph) {
  std::vector<std::string_view> inputs;
  std::string_view op_type;
  for (WireReader reader(bytes); !reader.done();) {
    const WireField field = reader.next();
    if (field.number == node_field::input) inputs.push_back(text(field));
    if (field.number == node_field::op_type) op_type = text(field);
  }
  // Fields may come in any order, so the type is judged once the whole node is read. The inputs
  // keep their order, as their position gives their meaning.
  if (op_type == "Conv") graph.convolution_inputs.push_back(std::move(inputs));
}

// A graph met twice is merged, as Protocol Buffers merge a repeated message field.
void read_graph(std::span<const std::uint8_t> bytes, Graph& graph) {
  for (WireReader reader(bytes); !reader.done();) {
    const WireField field = reader.next();
    if (field.number == graph_field::node) read_node(payload(field), graph);
    if (field.number == graph_field::initializer) read_initializer(payload(field), graph);
  }
}

OnnxTensor constant(const Graph& graph, std::string_view name, std::size_t convolution) {
  auto found = graph.initializers.find(name);
  // An input computed by another node has no initializer, so it ends here too.
  if (found == graph.initializers.end() || found->second.data_type != float_type) {
    throw NotReadable{"convolution " + std::to_string(convolution) +
                      " has no constant 32-bit float weights"};
  }
  const StoredTensor& stored = found->second;
  OnnxTensor tensor{stored.dims, {}};
  // Dimensions 24, 3, 5, 5 need 1800 values, thus 7200 raw bytes; a tensor without dimensions
  // needs one value.
  std::uint64_t count = 1;
  for (std::int64_t dim : stored.dims) {
    const auto size = static_cast<std::uint64_t>(dim);
    // Unsigned products wrap, and a wrapped one might equal the stored count. The test for 0
    // avoids dividing by zero.
    if (size != 0 && count > std::numeric_limits<std::uint64_t>::max() / size)
      throw ProtobufDamaged("a tensor's size overflows");
    count *= size;
  }
  std::size_t stored_count = stored.raw_data.size() / 4;
  // Raw data takes precedence; the float runs count only when there is none.
  if (stored.raw_data.empty()) {
    stored_count = 0;
    for (auto run : stored.float_data) stored_count += run.size() / 4;
  } else if (stored.raw_data.size() % 4 != 0) {
    throw ProtobufDamaged("a tensor's raw data ends part way through a float");
  }
  if (count != stored_count) throw ProtobufDamaged("a tensor holds another number of values");
  tensor.values.reserve(stored_count);
  auto append = [&](std::span<const std::uint8_t> run) {
    for (std::size_t at = 0; at + 4 <= run.size(); at += 4)
      tensor.values.push_back(little_endian_float(run.subspan(at, 4)));
  };
  if (!stored.raw_data.empty()) {
    append(stored.raw_data);
  } else {
    for (auto run : stored.float_data) append(run);
  }
  return tensor;
}

std::vector<OnnxConvolution> convolutions(const Graph& graph) {
  std::vector<OnnxConvolution> result;
  for (const auto& inputs : graph.convolution_inputs) {
    const std::size_t number = result.size() + 1;
    if (inputs.size() < 2) {
      throw NotReadable{"convolution " + std::to_string(number) + " has no weights"};
    }
    OnnxConvolution convolution{constant(graph, inputs[1], number), std::nullopt};
    // ONNX leaves out an optional input by ending the list early or by giving an empty name;
    // either way the bias stays unset.
    if (inputs.size() > 2 && !inputs[2].empty())
      convolution.bias = constant(graph, inputs[2], number);
    result.push_back(std::move(convolution));
  }
  return result;
}

}  // namespace

std::variant<std::vector<OnnxConvolution>, std::string> read_onnx_convolutions(
    std::span<const std::uint8_t> model) {
  try {
    Graph graph;
    bool has_graph = false;
    for (WireReader reader(model); !reader.done();) {
      const WireField field = reader.next();
      if (field.number == model_field::graph) {
        read_graph(payload(field), graph);
        has_graph = true;
      }
    }
    // A graph without Conv nodes passes this test and yields an empty list.
    if (!has_graph) return std::string("the model holds no network");
    return convolutions(graph);
  } catch (const ProtobufDamaged& e) {
    return std::string("the model file is damaged: ") + e.what();
  } catch (const NotReadable& e) {
    return e.reason;
  }
}

}  // namespace tavolux
