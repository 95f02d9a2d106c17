# A stand-in of Homebrew, enough to load the project's formula, check its
# fields, install it and run its test: the formula's class methods note
# what they are given; install runs in the current folder, the source
# tarball unpacked, into the prefix PREFIX; test runs with no terminal,
# under a time-out. URL, SHA256 and HOMEPAGE are what the formula must say.
# With --fields it only loads the formula and prints its fields as JSON;
# with --test it only runs its test, as brew test does, on the game that
# PREFIX holds.
#   ruby .ci/homebrew_stand_in.rb FORMULA [--fields|--test]
require "fileutils"
require "json"
require "open3"
require "pathname"

class Pathname
  def install(*files)
    mkpath
    files.each { |file| FileUtils.cp(file, self) }
  end
end

class Formula
  class << self
    attr_reader :fields, :dependencies, :test_block
    %i[desc homepage url sha256 license].each do |field|
      define_method(field) { |value| (@fields ||= {})[field] = value }
    end
    def depends_on(dependency) = (@dependencies ||= []) << dependency
    def test(&block) = @test_block = block
  end

  def prefix = Pathname(ENV.fetch("PREFIX"))
  def bin = prefix/"bin"
  def man6 = prefix/"share/man/man6"
  def std_cmake_args = %W[-DCMAKE_INSTALL_PREFIX=#{prefix} -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -Wno-dev]
  def system(*command) = Kernel.system(*command, out: File::NULL) || raise("failed: #{command.join(" ")}")

  def assert_equal(expected, actual)
    raise "expected #{expected.inspect}, got #{actual.inspect}" unless expected == actual
  end

  def pipe_output(command, input, status)
    output, result = Open3.capture2("timeout", "30", "setsid", "-w", command.to_s, stdin_data: input)
    raise "#{command} ended with #{result.exitstatus}, not #{status}" unless result.exitstatus == status
    output
  end
end

load ARGV.fetch(0)
fields = Matchsticks.fields
if ARGV[1] == "--fields"
  puts JSON.generate(fields)
  exit
end
if ARGV[1] == "--test"
  Matchsticks.new.instance_eval(&Matchsticks.test_block)
  puts "test as it should be"
  exit
end
expected = { url: ENV.fetch("URL"), sha256: ENV.fetch("SHA256"), homepage: ENV.fetch("HOMEPAGE"), license: "MIT" }
expected.each do |field, value|
  raise "the formula's #{field} is #{fields[field].inspect}, not #{value.inspect}" unless fields[field] == value
end
desc = fields.fetch(:desc)
raise "the formula's desc #{desc.inspect} is not as Homebrew's audit wants it" if
  desc.length > 80 || desc.match?(/\A(an?|the|matchsticks)\b/i) || desc.end_with?(".")
raise "the formula does not build with CMake" unless Matchsticks.dependencies == [{ "cmake" => :build }]
formula = Matchsticks.new
formula.install
%w[bin/matchsticks share/man/man6/matchsticks.6].each do |file|
  raise "the formula installs no #{file}" unless (formula.prefix/file).file?
end
formula.instance_eval(&Matchsticks.test_block)
puts "url, sha256, homepage, license, desc, depends_on, install and test as they should be"
